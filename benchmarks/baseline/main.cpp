// The floor any Qt Quick program pays: a bare Qt Quick Controls (Material) window with the client's
// Persian font, right to left, holding a form the size of the sign-in form. Measured beside the
// client by scripts/bench. On its first frame shown it prints "first frame login <µs since the
// epoch>", as the client does with the category zefamo.perf on.

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <atomic>
#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    for (const char *font : {":/assets/fonts/Vazirmatn-Regular.ttf", ":/assets/fonts/Vazirmatn-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    QFont base(QStringLiteral("Vazirmatn"));
    base.setPixelSize(14);
    app.setFont(base);
    app.setLayoutDirection(Qt::RightToLeft);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject *object) {
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (!window)
            return;
        static std::atomic_bool shown = false;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                if (shown.exchange(true))
                    return;
                using namespace std::chrono;
                const auto at = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
                std::fprintf(stderr, "zefamo.perf: first frame login %lld\n", static_cast<long long>(at));
                std::fflush(stderr);
            },
            Qt::DirectConnection);
    });
    engine.load(QUrl(QStringLiteral("qrc:/ZefamoBaseline/baseline/Baseline.qml")));
    return app.exec();
}
