#include "AppDistribution.h"

#include "base/AppConfig.h"

#include <QCoroTimer>

namespace zefamo {

QCoro::Task<AppDistribution> AppDistribution::resolve()
{
    // Every build of this client is the web page's edition (a store edition would set the channel
    // when it is built); the answer still comes on a later turn, as a platform query would.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    AppDistribution distribution;
    distribution.channel = QStringLiteral("website");
    co_return distribution;
}

QString AppDistribution::link(const AppDistribution &distribution)
{
    Q_UNUSED(distribution);
    QString page = AppConfig::websiteUrl();
    if (!page.endsWith(u'/'))
        page += u'/';
    return page;
}

} // namespace zefamo
