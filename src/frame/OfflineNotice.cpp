#include "OfflineNotice.h"

#include "base/Clock.h"
#include "base/Failures.h"
#include "persian/DateHelper.h"
#include "server/OfflineStore.h"
#include "server/PortalReach.h"

namespace zefamo {

bool OfflineNotice::showKept(const QString &path, const std::function<void(const Json &)> &present)
{
    const auto kept = OfflineStore::answer(path);
    if (!kept)
        return false;
    try {
        present(kept->value);
    } catch (const std::exception &) {
        // What was kept cannot be shown: the page waits for the answer as it would without it.
        return false;
    }
    m_shownAt = kept->savedAt;
    return true;
}

void OfflineNotice::fresh()
{
    m_shownAt = Clock::nowUtc();
    m_text.clear();
}

bool OfflineNotice::holdOn(const std::exception &failure)
{
    if (!isUnreachable(failure) || !m_shownAt.isValid()) {
        m_text.clear();
        return false;
    }
    m_text = barText(m_shownAt);
    return true;
}

void OfflineNotice::reloadOnReturn(QObject *owner, std::function<void()> reload)
{
    // The notice is a part of its owner: it lives as long as the connection.
    QObject::connect(&PortalReach::instance(), &PortalReach::returned, owner,
                     [this, reload = std::move(reload)] {
                         if (!m_text.isEmpty())
                             reload();
                     });
}

void OfflineNotice::forget()
{
    m_shownAt = QDateTime();
    m_text.clear();
}

QString OfflineNotice::barText(const QDateTime &savedAt)
{
    return prefix + DateHelper::timestamp(savedAt.toUTC().toString(Qt::ISODate));
}

} // namespace zefamo
