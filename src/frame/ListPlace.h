#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace zefamo {

// Where a list view stands, kept while its page is let go so that the page is built again as the
// student left it: the first row in view and how far the list is scrolled past that row's start,
// and the row the keyboard was on. Exact whatever the heights of the rows before.
class ListPlace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // { row, past, start, current } of a ListView (empty for anything else).
    Q_INVOKABLE QVariantMap take(QQuickItem *list) const;
    // Puts the list back where `take` found it, as far as its rows allow.
    Q_INVOKABLE void restore(QQuickItem *list, const QVariantMap &kept) const;
};

} // namespace zefamo
