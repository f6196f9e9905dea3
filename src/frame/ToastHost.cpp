/*
 * Shows one toast at a time: show() drops the current one, publishes the new one and starts its
 * closing timer.
 */
#include "ToastHost.h"

#include "base/Clock.h"

#include <QJSEngine>

namespace zefamo {

ToastHost &ToastHost::instance()
{
    static ToastHost *host = new ToastHost();
    return *host;
}

ToastHost *ToastHost::create(QQmlEngine *, QJSEngine *)
{
    ToastHost *host = &instance();
    QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}

void ToastHost::show(const QString &text, Kind kind)
{
    closeAll();
    m_text = text;
    m_kind = kind;
    m_shown = true;
    ++m_serial;
    m_timer =
        Clock::current().start(std::chrono::milliseconds(kDurationMs), false, this, [this] { closeAll(); });
    Q_EMIT changed();
}

void ToastHost::closeAll()
{
    // A toast shown at 0 s and replaced at 3 s would otherwise have its timer close the newer one
    // at 4 s, not 7.
    if (m_timer)
        delete m_timer.data();
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT changed();
}

} // namespace zefamo
