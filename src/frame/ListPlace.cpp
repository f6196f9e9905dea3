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

// Positions along the list are measured from where it reads from: the top, or the left edge, or
// the right edge of a right-to-left list (whose rows lie at negative x, so that a width changed
// while the page was away moves nothing the student sees).
bool readsFromRight(const QQuickItem *list)
{
    return !isVertical(list) && list->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft;
}

// Where the view begins, along the reading direction.
qreal viewStart(const QQuickItem *list)
{
    if (isVertical(list))
        return list->property("contentY").toReal();
    const qreal x = list->property("contentX").toReal();
    return readsFromRight(list) ? -(x + list->width()) : x;
}

void setViewStart(QQuickItem *list, qreal start)
{
    if (isVertical(list))
        list->setProperty("contentY", start);
    else
        list->setProperty("contentX", readsFromRight(list) ? -start - list->width() : start);
}

// Where a row begins, along the reading direction.
qreal rowStart(const QQuickItem *list, const QQuickItem *row)
{
    if (isVertical(list))
        return row->y();
    return readsFromRight(list) ? -(row->x() + row->width()) : row->x();
}

} // namespace

QVariantMap ListPlace::take(QQuickItem *list) const
{
    if (!isListView(list))
        return {};
    const bool vertical = isVertical(list);
    const qreal start = viewStart(list);
    const qreal extent = vertical ? list->height() : list->width();
    // A step no larger than the gap between rows lands on the first row in view.
    const qreal step = std::max<qreal>(1, list->property("spacing").toReal());
    QVariantMap place{{QStringLiteral("row"), -1},
                      {QStringLiteral("past"), 0.0},
                      {QStringLiteral("start"), start},
                      {QStringLiteral("current"), list->property("currentIndex")}};
    for (qreal at = start; at < start + extent; at += step) {
        int row = -1;
        if (vertical)
            row = rowAt(list, list->width() / 2, at);
        else
            row = rowAt(list, readsFromRight(list) ? -at - 0.5 : at, list->height() / 2);
        if (row < 0)
            continue;
        if (const QQuickItem *item = rowItem(list, row)) {
            place[QStringLiteral("row")] = row;
            place[QStringLiteral("past")] = start - rowStart(list, item);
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
        // The row's place is exact once it is built, whatever the sizes of the rows before.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, beginning));
        if (const QQuickItem *item = rowItem(list, row))
            start = rowStart(list, item) + kept.value(QStringLiteral("past")).toReal();
    }
    setViewStart(list, start);
}

} // namespace zefamo
