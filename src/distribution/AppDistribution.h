#pragma once

#include <QCoroTask>
#include <QString>

namespace zefamo {

// The distribution channel of the running application and the address to recommend it by.
class AppDistribution
{
public:
    QString channel = QStringLiteral("website");

    // The running application's distribution; answers on a later turn of the event loop.
    static QCoro::Task<AppDistribution> resolve();
    // The address to give to other people: the distribution web page, ending in "/".
    static QString link(const AppDistribution &distribution);
};

} // namespace zefamo
