#pragma once

#include <QString>
#include <QUrl>

class QGuiApplication;
class QObject;
class QQmlComponent;
class QQmlEngine;

namespace zefamo {

// The size, in pixels, at which the distance field of each glyph is made. The glyph cache table in
// the client's fonts is made for it (tools/glyph-cache-table.py, BASE_SIZE).
inline constexpr int glyphFieldBaseSize = 32;

// Registers a font from the program's resources (":/…", read in place when stored uncompressed:
// resources compiled into the program, never a resource file that could be unregistered), or
// from a file; the font's id, or -1.
int addFont(const QString &resourcePath);
// Fonts, style, direction and locale of the client; called once before any QML is loaded.
void setUpApplication(QGuiApplication &app);
// Import path of the client's QML modules.
void setUpEngine(QQmlEngine &engine);
// The window of the client, the root every executable loads.
QUrl mainQmlUrl();
// The two screens a start can open on: the login screen and the signed-in shell.
QList<QUrl> firstScreenUrls();
// Reads the window's QML (waiting for it), then starts reading the first screens' on the engine's
// loading thread, which works while this one builds the window: the screen the stored session
// calls for is then read, or nearly, when the window builds it. What is read ahead is held by
// the components returned (children of `holder`) and may be let go once the first screen shows.
QList<QQmlComponent *> readAhead(QQmlEngine &engine, QObject *holder);

} // namespace zefamo
