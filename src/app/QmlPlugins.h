#pragma once

// Included once by every executable that loads the client's QML: the modules are static plugins.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zefamo_BasePlugin)
Q_IMPORT_QML_PLUGIN(Zefamo_FramePlugin)
Q_IMPORT_QML_PLUGIN(Zefamo_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Zefamo_PortalPlugin)
Q_IMPORT_QML_PLUGIN(Zefamo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Zefamo_DistributionPlugin)
Q_IMPORT_QML_PLUGIN(Zefamo_AppPlugin)
