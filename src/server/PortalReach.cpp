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
    Q_EMIT returned();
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
