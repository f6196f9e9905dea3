/*
 * Keeps the display size as one of a fixed row of percentages and applies it to the popup overlay.
 * zoomIn(), zoomOut() and reset() go through step(), which sets, stores and announces the size;
 * load() and setPercent() change it without a toast or a write. A change emits factorChanged(),
 * which refits the overlays given to follow(). follow() also puts this object in front of the
 * window's events, so a wheel turn with Ctrl held ends in the same steps.
 */
#include "Zoom.h"

#include "ToastHost.h"
#include "base/PersianNumber.h"
#include "server/AppPreferences.h"

#include <QJSEngine>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QVariantMap>
#include <QWheelEvent>
#include <cstdlib>

namespace zefamo {

Zoom &Zoom::instance()
{
    static Zoom *zoom = new Zoom();
    return *zoom;
}

Zoom *Zoom::create(QQmlEngine *, QJSEngine *)
{
    Zoom *zoom = &instance();
    QJSEngine::setObjectOwnership(zoom, QJSEngine::CppOwnership);
    return zoom;
}

QString Zoom::percentText() const
{
    return persianNumber(m_percent) + QChar(0x066A);
}

QVariantMap Zoom::texts() const
{
    return {{QStringLiteral("title"), QStringLiteral("اندازهٔ نمایش")},
            {QStringLiteral("zoomIn"), QStringLiteral("بزرگ‌تر")},
            {QStringLiteral("zoomOut"), QStringLiteral("کوچک‌تر")},
            {QStringLiteral("reset"), QStringLiteral("اندازهٔ عادی")}};
}

int Zoom::nearestStep(int percent)
{
    // Starting from 100 with a strict comparison settles ties: 95 and 105 both give 100, while 85
    // gives the lower step, 80.
    int best = 100;
    for (int candidate : kSteps) {
        if (std::abs(candidate - percent) < std::abs(best - percent))
            best = candidate;
    }
    return best;
}

void Zoom::setPercent(int percent)
{
    const int snapped = nearestStep(percent);
    if (snapped == m_percent)
        return;
    m_percent = snapped;
    Q_EMIT factorChanged();
}

void Zoom::load()
{
    bool ok = false;
    // A missing or non-numeric value leaves ok false and means 100.
    const int stored = AppPreferences::store().value(key).toInt(&ok);
    setPercent(ok ? stored : 100);
}

void Zoom::step(int percent)
{
    if (percent != m_percent) {
        setPercent(percent);
        QSettings &prefs = AppPreferences::store();
        // 100 is stored as no entry at all, which load() reads back as 100.
        if (m_percent == 100)
            prefs.remove(key);
        else
            prefs.setValue(key, m_percent);
        prefs.sync();
    }
    ToastHost::instance().show(texts().value(QStringLiteral("title")).toString() + QStringLiteral(": ") +
                                   percentText(),
                               ToastHost::Kind::Success);
}

void Zoom::zoomIn()
{
    for (int candidate : kSteps) {
        if (candidate > m_percent) {
            step(candidate);
            return;
        }
    }
    // Already at the largest step: nothing is stored, but the toast still tells the size.
    step(m_percent);
}

void Zoom::zoomOut()
{
    for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it) {
        if (*it < m_percent) {
            step(*it);
            return;
        }
    }
    step(m_percent);
}

void Zoom::reset()
{
    step(100);
}

void Zoom::follow(QQuickItem *overlay)
{
    if (!overlay)
        return;
    // Scaling from the default centre would shift the overlay away from the window's corner.
    overlay->setTransformOrigin(QQuickItem::TopLeft);
    // The overlay sizes itself to the window whenever the window's content resizes; it is brought
    // back to the window's size in units of the factor each time, on the same turn.
    auto fit = [this, overlay = QPointer<QQuickItem>(overlay)] {
        if (!overlay || !overlay->window())
            return;
        // A window of 1000 by 600 at 125 % gives an overlay of 800 by 480 drawn at 1.25.
        const qreal f = factor();
        const QSizeF wanted(overlay->window()->width() / f, overlay->window()->height() / f);
        if (overlay->scale() != f)
            overlay->setScale(f);
        // setSize() emits the very signals that call fit; the comparison ends the recursion.
        if (overlay->size() != wanted)
            overlay->setSize(wanted);
    };
    connect(overlay, &QQuickItem::widthChanged, overlay, fit);
    connect(overlay, &QQuickItem::heightChanged, overlay, fit);
    connect(this, &Zoom::factorChanged, overlay, fit);
    fit();
    if (QQuickWindow *window = overlay->window())
        window->installEventFilter(this);
}

bool Zoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    // Only a turn up or down with Ctrl held; sideways is the strip's, and a touchpad's glide after
    // the fingers left is no one's wish to zoom.
    if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
        return false;
    // Swallowed rather than passed on, or the list under the pointer would scroll while Ctrl is
    // held.
    if (wheel->phase() == Qt::ScrollMomentum) {
        event->accept();
        return true;
    }
    // One notch (120) a step, however the turn arrives; a new gesture or a turn the other way
    // starts afresh.
    if (wheel->phase() == Qt::ScrollBegin || (m_wheel > 0) != (wheel->angleDelta().y() > 0))
        m_wheel = 0;
    m_wheel += wheel->angleDelta().y();
    // Parts of 50, 50 and 50 give one step and leave 30; a single turn of 240 gives two.
    while (m_wheel >= 120) {
        m_wheel -= 120;
        zoomIn();
    }
    while (m_wheel <= -120) {
        m_wheel += 120;
        zoomOut();
    }
    event->accept();
    return true;
}

} // namespace zefamo
