#include "PortalReach.h"

#include "base/Logging.h"

namespace zefamo {

PortalReach &PortalReach::instance()
{
    static PortalReach reach;
    return reach;
}

void PortalReach::reached()
{
    if (m_reachable)
        return;
    m_reachable = true;
    qCInfo(lcApi) << "the portal answers again";
    Q_EMIT reachableChanged();
    // On the next turn: the request that got through is handled first (a page loading itself
    // then no longer shows the offline bar, and is not loaded twice).
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT returned(); }, Qt::QueuedConnection);
}

void PortalReach::missed()
{
    if (!m_reachable)
        return;
    m_reachable = false;
    qCInfo(lcApi) << "the portal cannot be reached";
    Q_EMIT reachableChanged();
}

} // namespace zefamo
