#include "app/AppConfig.h"
#include "app/QmlPlugins.h"
#include "app/Startup.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Zefa"));
    QGuiApplication::setApplicationName(QStringLiteral("Zefamo"));
    QGuiApplication::setApplicationVersion(zefamo::AppConfig::version());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zefamo student client"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption apiOption(QStringLiteral("api-base-url"),
                                 QStringLiteral("Origin of the portal API (https, or http on a loopback host). "
                                                "Also read from ZEFAMO_API_BASE_URL."),
                                 QStringLiteral("url"));
    parser.addOption(apiOption);
    parser.process(app);

    QString apiUrl = parser.value(apiOption);
    if (apiUrl.isEmpty())
        apiUrl = qEnvironmentVariable("ZEFAMO_API_BASE_URL");
    if (!apiUrl.isEmpty()) {
        QString error;
        if (!zefamo::AppConfig::setApiBaseUrl(apiUrl, &error)) {
            qCritical().noquote() << "Refusing API address" << apiUrl << "-" << error;
            return 2;
        }
    }

    zefamo::setUpApplication(app);
    QQmlApplicationEngine engine;
    zefamo::setUpEngine(engine);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Zefamo/Ui/app/Main.qml")));
    return app.exec();
}
