#pragma once

#include <QString>

class QQuickItem;

namespace zefamo {

// The first item named `name` in the visual tree below `root` (where stack views and loaders place
// their pages), optionally only among visible items.
QQuickItem *findQuickItem(QQuickItem *root, const QString &name, bool visibleOnly = false);

// The name a screen reader announces for an item (its Accessible.name, or what the control gives
// by itself), empty when it has none.
QString accessibleName(QQuickItem *item);

} // namespace zefamo
