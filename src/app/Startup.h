#pragma once

#include <QUrl>

class QGuiApplication;
class QQmlEngine;

namespace zefamo {

// Fonts, style, direction and locale of the client; called once before any QML is loaded.
void setUpApplication(QGuiApplication &app);
// Import path of the client's QML modules.
void setUpEngine(QQmlEngine &engine);
// The window of the client, the root every executable loads.
QUrl mainQmlUrl();

} // namespace zefamo
