#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zefamo {

// Whether the window counts as wide, and the measures of the centred frame on wide windows.
class ResponsiveLayout : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ResponsiveLayoutLogic)
    QML_SINGLETON
    Q_PROPERTY(qreal wideFrom READ wideFrom CONSTANT)
    Q_PROPERTY(qreal maxContentWidth READ maxContentWidth CONSTANT)
    Q_PROPERTY(qreal margin READ margin CONSTANT)
public:
    static constexpr qreal kWideFrom = 900;
    static constexpr qreal kMaxContentWidth = 1440;
    static constexpr qreal kMargin = 20;

    static ResponsiveLayout *create(QQmlEngine *, QJSEngine *);

    // True from 900 logical units of width; false below, and for a width that is not a number.
    Q_INVOKABLE static bool isWide(qreal width);
    // The width of the framed content for a window of `width` (wide windows only).
    Q_INVOKABLE static qreal contentWidth(qreal width);

    qreal wideFrom() const { return kWideFrom; }
    qreal maxContentWidth() const { return kMaxContentWidth; }
    qreal margin() const { return kMargin; }

private:
    using QObject::QObject;
};

} // namespace zefamo
