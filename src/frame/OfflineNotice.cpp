#include "OfflineNotice.h"

#include "base/Clock.h"
#include "base/Failures.h"
#include "persian/DateHelper.h"
#include "server/OfflineStore.h"

namespace zefamo {

namespace {
QDateTime now()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::current().now().time_since_epoch())
            .count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}
} // namespace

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
    m_shownAt = now();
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
