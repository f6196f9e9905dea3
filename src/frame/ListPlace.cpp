#include "ListPlace.h"

#include <QQuickItem>

namespace zefamo {

namespace {

constexpr int beginning = 0; // ListView.Beginning

bool isListView(const QQuickItem *list)
{
    return list && list->metaObject()->indexOfMethod("itemAtIndex(int)") >= 0 &&
           list->metaObject()->indexOfProperty("orientation") >= 0;
}

bool isVertical(const QQuickItem *list)
{
    return list->property("orientation").toInt() == Qt::Vertical;
}

const char *scrollProperty(const QQuickItem *list)
{
    return isVertical(list) ? "contentY" : "contentX";
}

QQuickItem *rowItem(QQuickItem *list, int row)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    return item;
}

int rowAt(QQuickItem *list, qreal x, qreal y)
{
    int row = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, x), Q_ARG(qreal, y));
    return row;
}

} // namespace

QVariantMap ListPlace::take(QQuickItem *list) const
{
    if (!isListView(list))
        return {};
    const bool vertical = isVertical(list);
    const qreal start = list->property(scrollProperty(list)).toReal();
    const qreal extent = vertical ? list->height() : list->width();
    // A step no larger than the gap between rows lands on the first row in view.
    const qreal step = std::max<qreal>(1, list->property("spacing").toReal());
    QVariantMap place{{QStringLiteral("row"), -1},
                      {QStringLiteral("past"), 0.0},
                      {QStringLiteral("start"), start},
                      {QStringLiteral("current"), list->property("currentIndex")}};
    for (qreal at = start; at < start + extent; at += step) {
        const int row = vertical ? rowAt(list, list->width() / 2, at) : rowAt(list, at, list->height() / 2);
        if (row < 0)
            continue;
        if (const QQuickItem *item = rowItem(list, row)) {
            place[QStringLiteral("row")] = row;
            place[QStringLiteral("past")] = start - (vertical ? item->y() : item->x());
            break;
        }
    }
    return place;
}

void ListPlace::restore(QQuickItem *list, const QVariantMap &kept) const
{
    if (!isListView(list) || kept.isEmpty())
        return;
    const int count = list->property("count").toInt();
    const int current = kept.value(QStringLiteral("current"), -1).toInt();
    if (current >= 0 && current < count)
        list->setProperty("currentIndex", current);
    qreal start = kept.value(QStringLiteral("start")).toReal();
    const int row = kept.value(QStringLiteral("row"), -1).toInt();
    if (row >= 0 && row < count) {
        // The row's place is exact once it is built, whatever the heights of the rows before.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, beginning));
        if (const QQuickItem *item = rowItem(list, row))
            start = (isVertical(list) ? item->y() : item->x()) + kept.value(QStringLiteral("past")).toReal();
    }
    list->setProperty(scrollProperty(list), start);
}

} // namespace zefamo
