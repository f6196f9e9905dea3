/*
 * Watches the key and pointer events of the whole application and from them decides whether
 * keyboard focus is shown, turns Enter into a click and scrolls the focused item into view. The
 * event filter runs before a window handles its event, so the first moving key has already
 * switched focus display on and connected the window when the focus changes. That change then goes
 * through marksFocus to ensureVisible. Both ensureVisible and inView take their scroll targets
 * from forEachPlace, so they agree on what being in view means.
 */
#include "KeyboardSupport.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <algorithm>

namespace zefamo {

namespace {

bool isButton(const QObject *item)
{
    // The match is by class name through the meta-object, so types derived from the control,
    // including those written in QML, count too.
    return item && item->inherits("QQuickAbstractButton");
}

bool isTextEditor(const QObject *item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

// Where one axis of a flickable goes so that [low, high] (in its viewport) is inside [0, extent]:
// where it is when that already holds.
qreal placeInside(const QQuickItem *flickable, const char *position, const char *origin,
                  const char *contentSize, qreal extent, qreal low, qreal high)
{
    constexpr qreal margin = 8;
    const qreal current = flickable->property(position).toReal();
    qreal target = current;
    // An item larger than the viewport is aligned by its start, since both edges cannot fit. With
    // current 100 and extent 400, an item at 380 to 430 gives 100 + 430 - 400 + 8 = 138, and one
    // starting at -20 gives 100 - 20 - 8 = 72.
    if (high - low > extent || low < 0)
        target = current + low - margin;
    else if (high > extent)
        target = current + high - extent + margin;
    // Returns before the clamp, so a position outside the limits is left alone while the item
    // already fits, and callers can compare the result exactly with the property.
    if (target == current)
        return current;
    const qreal first = flickable->property(origin).toReal();
    // Content may start at a non-zero origin, so the limits are counted from there. The max keeps
    // last from falling below first, which std::clamp requires.
    const qreal last = first + std::max<qreal>(0, flickable->property(contentSize).toReal() - extent);
    return std::clamp(target, first, last);
}

// Calls `move(flickable, position, target)` for every scrolled axis of every flickable holding
// `item`, with the place that brings the item inside it; the one reading of "in view" that both
// the scrolling and the asking share.
template <typename Move> void forEachPlace(QQuickItem *item, Move &&move)
{
    // Goes from the innermost flickable outwards. When `move` scrolls an inner one, the bounds
    // mapped for the next outer one already include that shift.
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable"))
            continue;
        const QRectF r = KeyboardSupport::boundsIn(item, parent);
        if (parent->property("contentHeight").toReal() > parent->height())
            move(parent, "contentY",
                 placeInside(parent, "contentY", "originY", "contentHeight", parent->height(), r.top(),
                             r.bottom()));
        if (parent->property("contentWidth").toReal() > parent->width())
            move(parent, "contentX",
                 placeInside(parent, "contentX", "originX", "contentWidth", parent->width(), r.left(),
                             r.right()));
    }
}

bool holdsWhole(QQuickItem *outer, const QRectF &box)
{
    // Half a unit of tolerance keeps fractional positions and rounding from counting as cut off.
    constexpr qreal slack = 0.5;
    return box.left() >= -slack && box.top() >= -slack && box.right() <= outer->width() + slack &&
           box.bottom() <= outer->height() + slack;
}

} // namespace

KeyboardSupport::KeyboardSupport()
{
    // The application object must exist before the first use of the singleton, because the filter
    // is installed only here.
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

KeyboardSupport &KeyboardSupport::instance()
{
    // Created once on the heap and never deleted, so no destructor runs during static teardown.
    static KeyboardSupport *support = new KeyboardSupport();
    return *support;
}

KeyboardSupport *KeyboardSupport::create(QQmlEngine *, QJSEngine *)
{
    KeyboardSupport *support = &instance();
    // Without this the QML engine could take ownership and delete an object that C++ callers still
    // share.
    QQmlEngine::setObjectOwnership(support, QQmlEngine::CppOwnership);
    return support;
}

void KeyboardSupport::setFocusVisible(bool visible)
{
    if (m_focusVisible == visible)
        return;
    m_focusVisible = visible;
    Q_EMIT focusVisibleChanged();
}

void KeyboardSupport::watchWindow(QQuickWindow *window)
{
    if (m_windows.contains(window))
        return;
    m_windows.insert(window);
    // The pointer serves only as a key here. Removing it lets a later window at the same address
    // be connected anew.
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window] {
        if (m_focusVisible && marksFocus(window->activeFocusItem()))
            ensureVisible(window->activeFocusItem());
    });
}

bool KeyboardSupport::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // An application filter sees the same key again as it passes to other objects; acting only
        // on the window handles it once.
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (!window)
            break;
        watchWindow(window);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Moving the focus by keyboard shows the ring.
        static const QSet<int> movingKeys{Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Up,   Qt::Key_Down,
                                          Qt::Key_Left,   Qt::Key_Right,   Qt::Key_Home, Qt::Key_End,
                                          Qt::Key_PageUp, Qt::Key_PageDown};
        if (movingKeys.contains(key->key()))
            setFocusVisible(true);
        // Enter on the number pad carries KeypadModifier, which must not count as a modifier held
        // by the user.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            QQuickItem *focus = window->activeFocusItem();
            if (isButton(focus) && focus->isEnabled() && focus->isVisible()) {
                // Holding the key clicks once; the repeats are still consumed by the return below,
                // so the button does not receive them.
                if (!key->isAutoRepeat())
                    QMetaObject::invokeMethod(focus, "clicked");
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (qobject_cast<QQuickWindow *>(watched))
            setFocusVisible(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool KeyboardSupport::marksFocus(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return false;
    if (isButton(item) || isTextEditor(item))
        return true;
    // A choice box is a scope of its own (for its editable field) and a control all the same.
    if (item->inherits("QQuickComboBox"))
        return true;
    // A list's row that took the focus from its list.
    if (QQuickItem *content = item->parentItem()) {
        // A row's parent is the view's content item, hence the two steps up. This comes before the
        // scope test so that a row which is itself a focus scope is still marked.
        if (content->parentItem() && content->parentItem()->inherits("QQuickItemView"))
            return true;
    }
    // Scopes (pages, stack views, lists) pass focus on; only a control itself is marked.
    if (item->flags() & QQuickItem::ItemIsFocusScope)
        return false;
    return item->activeFocusOnTab();
}

QRectF KeyboardSupport::boundsIn(QQuickItem *item, QQuickItem *ancestor)
{
    if (!item)
        return {};
    if (!ancestor && item->window())
        ancestor = item->window()->contentItem();
    return item->mapRectToItem(ancestor, QRectF(0, 0, item->width(), item->height()));
}

qreal KeyboardSupport::cornerRadius(QQuickItem *item)
{
    if (!item)
        return 0;
    if (auto *background = item->property("background").value<QQuickItem *>()) {
        const QVariant radius = background->property("radius");
        if (radius.isValid())
            return radius.toReal();
    }
    const QVariant radius = item->property("radius");
    return radius.isValid() ? radius.toReal() : 6;
}

void KeyboardSupport::ensureVisible(QQuickItem *item)
{
    if (!item)
        return;
    forEachPlace(item, [](QQuickItem *flickable, const char *position, qreal target) {
        if (target != flickable->property(position).toReal())
            flickable->setProperty(position, target);
    });
}

bool KeyboardSupport::inView(QQuickItem *item, QQuickItem *within)
{
    if (!item || !within || !item->isVisible())
        return false;
    bool inside = holdsWhole(within, boundsIn(item, within));
    // Stops at the first item that cuts the bounds off; items that do not clip are passed over
    // because overflow stays visible there.
    for (QQuickItem *outer = item->parentItem(); inside && outer && outer != within;
         outer = outer->parentItem()) {
        if (outer->clip())
            inside = holdsWhole(outer, boundsIn(item, outer));
    }
    if (!inside)
        return false;
    bool scrolls = false;
    forEachPlace(item, [&scrolls](QQuickItem *flickable, const char *position, qreal target) {
        scrolls = scrolls || target != flickable->property(position).toReal();
    });
    return !scrolls;
}

} // namespace zefamo
