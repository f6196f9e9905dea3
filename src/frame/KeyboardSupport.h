#pragma once

#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;
class QQmlEngine;
class QJSEngine;

namespace zefamo {

// What every screen gets from the keyboard without doing anything itself:
// - Enter and Return activate the focused button, card or row (Space already does);
// - the focus ring shows while the student works by keyboard and hides at the next pointer press;
// - the focused control is scrolled into view inside every list or page that holds it.
// One filter on the application does it for all windows, so a new screen cannot forget it.
class KeyboardSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool focusVisible READ focusVisible NOTIFY focusVisibleChanged)
public:
    static KeyboardSupport &instance();
    static KeyboardSupport *create(QQmlEngine *, QJSEngine *);

    bool focusVisible() const { return m_focusVisible; }

    // Whether an item with active focus is one the ring marks (a control, not a page or a scope).
    Q_INVOKABLE static bool marksFocus(QQuickItem *item);
    // The item's bounds in the coordinates of `ancestor` (its window's content when null).
    Q_INVOKABLE static QRectF boundsIn(QQuickItem *item, QQuickItem *ancestor);
    // The corner radius the ring follows: the control's background, or the item's own.
    Q_INVOKABLE static qreal cornerRadius(QQuickItem *item);
    // Scrolls every flickable that holds `item` so that the item is inside its viewport.
    Q_INVOKABLE static void ensureVisible(QQuickItem *item);
    // Whether `item` shows whole inside `within` and inside every clipping item between the two,
    // and taking the keyboard would scroll no list or strip around it to bring it into view.
    Q_INVOKABLE static bool inView(QQuickItem *item, QQuickItem *within);

Q_SIGNALS:
    void focusVisibleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardSupport();
    void setFocusVisible(bool visible);
    void watchWindow(QQuickWindow *window);

    bool m_focusVisible = false;
    QSet<QQuickWindow *> m_windows;
};

} // namespace zefamo
