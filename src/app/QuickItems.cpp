/*
 * Finds items by object name in the visual tree and reads their accessible names.
 */
#include "QuickItems.h"

#include <QAccessible>
#include <QQuickItem>

namespace zefamo {

QQuickItem *findQuickItem(QQuickItem *root, const QString &name, bool visibleOnly)
{
    // With visibleOnly, a hidden item ends the search of its whole branch.
    if (!root || (visibleOnly && !root->isVisible()))
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        // Depth first: a match deep in an earlier child wins over a later sibling.
        if (QQuickItem *found = findQuickItem(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

QString accessibleName(QQuickItem *item)
{
    if (!item)
        return {};
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace zefamo
