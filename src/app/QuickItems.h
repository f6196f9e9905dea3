#pragma once

#include <QString>

class QQuickItem;

namespace zefamo {

// The first item named `name` in the visual tree below `root` (where stack views and loaders place
// their pages), optionally only among visible items.
QQuickItem *findQuickItem(QQuickItem *root, const QString &name, bool visibleOnly = false);

} // namespace zefamo
