#include "Startup.h"

#include "base/Logging.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QResource>

namespace zefamo {

int addFont(const QString &resourcePath)
{
    // A font stored as it is in the program is read where it lies. Registered by its path, Qt would
    // copy the whole file into memory, and once more for every face it opens (3 MB for the five).
    const QResource resource(resourcePath);
    if (resourcePath.startsWith(u':') && resource.isValid() &&
        resource.compressionAlgorithm() == QResource::NoCompression && resource.size() > 0) {
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    }
    return QFontDatabase::addApplicationFont(resourcePath);
}

void setUpApplication(QGuiApplication &app)
{
    // Small pictures (the logo, an icon) share one texture. Qt makes it 2048×1024 by default: 8 MB,
    // and where OpenGL draws on the processor (llvmpipe, no graphics card) all of it is held from
    // the first picture on, for pictures that fill a fraction of it. 256×256 (256 KB) holds the
    // small ones (the app bar's logo, the frame's corners, the login's logo at 100 %); a picture of
    // 128 pixels or more (the frame's shadow, a larger logo) takes a texture of its own, just its
    // size, and draws the same. Qt Quick's own software renderer has no shared texture.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "256");
        qputenv("QSG_ATLAS_HEIGHT", "256");
    }
    // Text is drawn from distance fields that Qt makes of each glyph at a base size, 54 pixels by
    // default, and keeps twice (a texture and its copy, from which a full texture grows): about
    // 2 × 3 KB a glyph, for the few hundred glyphs of each weight the screens show. Made at 32 they
    // take 40 % less, are made faster as a screen first shows its texts, and draw the same at every
    // size the client offers (its largest headings at 200 % are about 40 pixels). The client's own
    // fonts carry a table made for this size and Qt's default scale and radius of the fields
    // (tools/glyph-cache-table.py: their glyphs are packed into textures about 1000 pixels wide
    // where the driver's limit, 16384 on llvmpipe, left them mostly empty), so these are the
    // client's own and not taken from the environment.
    qputenv("QT_DISTANCEFIELD_DEFAULT_BASEFONTSIZE", QByteArray::number(glyphFieldBaseSize));
    qputenv("QT_DISTANCEFIELD_DEFAULT_SCALE", "16");
    qputenv("QT_DISTANCEFIELD_DEFAULT_RADIUS", "80");
    const char *fonts[] = {":/assets/fonts/Vazirmatn-Regular.ttf", ":/assets/fonts/Vazirmatn-Medium.ttf",
                           ":/assets/fonts/Vazirmatn-SemiBold.ttf", ":/assets/fonts/Vazirmatn-Bold.ttf",
                           ":/assets/fonts/material-icons.ttf"};
    for (const char *font : fonts) {
        if (addFont(QString::fromLatin1(font)) < 0)
            qCWarning(lcApp) << "font could not be loaded:" << font;
    }
    QFont base(QStringLiteral("Vazirmatn"));
    base.setPixelSize(14);
    app.setFont(base);
    app.setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void setUpEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

QUrl mainQmlUrl()
{
    return QUrl(QStringLiteral("qrc:/Zefamo/App/Main.qml"));
}

QList<QUrl> firstScreenUrls()
{
    return {QUrl(QStringLiteral("qrc:/Zefamo/Account/LoginScreen.qml")),
            QUrl(QStringLiteral("qrc:/Zefamo/Portal/StudentShell.qml"))};
}

QList<QQmlComponent *> readAhead(QQmlEngine &engine, QObject *holder)
{
    // The window's own types are read now, at once; the engine keeps them for the window itself.
    const QQmlComponent window(&engine, mainQmlUrl(), QQmlComponent::PreferSynchronous);
    if (window.isError())
        return {};
    QList<QQmlComponent *> screens;
    for (const QUrl &url : firstScreenUrls())
        screens.append(new QQmlComponent(&engine, url, QQmlComponent::Asynchronous, holder));
    return screens;
}

} // namespace zefamo
