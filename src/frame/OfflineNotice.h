#pragma once

#include "base/JsonText.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>

namespace zefamo {

// How old what a page shows is. A page shows what was kept of its last good answer at once and
// replaces it with the fresh answer; when the fresh answer cannot come because the portal is out of
// reach, what is shown stays under a quiet bar that tells when it was last brought up to date.
class OfflineNotice
{
public:
    static inline const QString prefix =
        QStringLiteral("آفلاین — آخرین به‌روزرسانی ");

    // Shows the kept answer of `path` through `present`, when one was kept for the signed-in account.
    bool showKept(const QString &path, const std::function<void(const Json &)> &present);
    // A fresh answer is shown now.
    void fresh();
    // A load failed with `failure`: true when what is shown stays, under the bar (the portal could
    // not be reached and something is shown); false when the page shows the failure as before.
    bool holdOn(const std::exception &failure);
    // Nothing is shown any more (another list is about to load).
    void forget();
    // Calls `reload` (while `owner` lives) each time the portal answers again while the bar shows.
    void reloadOnReturn(QObject *owner, std::function<void()> reload);

    // The bar's text; empty while what is shown is fresh.
    QString text() const { return m_text; }
    bool showsSomething() const { return m_shownAt.isValid(); }

    // The bar's text for an answer last brought up to date at `savedAt` (a moment in UTC).
    static QString barText(const QDateTime &savedAt);

private:
    QDateTime m_shownAt;
    QString m_text;
};

} // namespace zefamo
