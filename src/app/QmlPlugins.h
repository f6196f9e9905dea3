#pragma once

// Included once by every executable that loads the client's QML: the modules are static plugins.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zefamo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Zefamo_UiPlugin)
