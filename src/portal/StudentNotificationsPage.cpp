/*
 * Fetches the student's notifications, turns them into rows for the list and marks a tapped one as
 * read. A reload can show a kept answer first and then the fetched one, both through show(), which
 * replaces all rows. Once the server accepts a mark, the page reloads instead of editing the row
 * itself.
 */
#include "StudentNotificationsPage.h"

#include "base/Failures.h"
#include "base/JsonText.h"
#include "frame/ShowToastError.h"
#include "persian/DateHelper.h"
#include "server/ApiClient.h"

#include <QPointer>

namespace zefamo {

void StudentNotificationsPage::reload()
{
    load();
}

QCoro::Task<> StudentNotificationsPage::load()
{
    QPointer<StudentNotificationsPage> self(this);
    const int generation = beginLoad();
    showKept(ApiClient::notificationsPath(), [this](const Json &answer) { show(answer); });
    try {
        const Json answer = co_await ApiClient().notifications();
        // The page may be gone, or a newer load begun, while the request was out. The pointer is
        // tested first because isCurrent() is a call on the page itself.
        if (!self || !isCurrent(generation))
            co_return;
        show(answer);
        finishLoad();
    } catch (const std::exception &e) {
        if (self && isCurrent(generation))
            failLoad(e);
    }
}

void StudentNotificationsPage::show(const Json &answer)
{
    const Json items = ApiClient::itemsOf(answer);
    QVariantList rows;
    for (const Json &record : items) {
        if (!record.is_object())
            continue;
        // Anything but a boolean true counts as unread, a missing isRead included.
        const Json &isRead = jsonMember(record, "isRead");
        const Json &id = jsonMember(record, "appNotificationId");
        QString subtitle = jsonTextOr(jsonMember(record, "message"));
        subtitle += u'\n';
        subtitle += DateHelper::toPersianDateFromIso(jsonMember(record, "createdAtUtc"));
        // A record without a usable id is still listed, but with an invalid id, which markRead()
        // turns away.
        rows.append(QVariantMap{{QStringLiteral("id"), jsonId(id) ? QVariant(*jsonId(id)) : QVariant()},
                                {QStringLiteral("unread"), !(isRead.is_boolean() && isRead.get<bool>())},
                                {QStringLiteral("title"),
                                 jsonText(jsonMember(record, "title")).value_or(QStringLiteral("اعلان"))},
                                {QStringLiteral("subtitle"), subtitle}});
    }
    m_notifications = rows;
}

void StudentNotificationsPage::markRead(int index)
{
    if (index < 0 || index >= m_notifications.size())
        return;
    const QVariantMap row = m_notifications[index].toMap();
    if (!row.value(QStringLiteral("unread")).toBool() || !row.value(QStringLiteral("id")).isValid())
        return;
    mark(row.value(QStringLiteral("id")).toLongLong());
}

QCoro::Task<> StudentNotificationsPage::mark(qint64 id)
{
    QPointer<StudentNotificationsPage> self(this);
    try {
        co_await ApiClient().markNotificationRead(id);
    } catch (const std::exception &e) {
        // No reload follows a failure, so the row stays unread and can be tapped again.
        ShowToastError::showError(e, self.data());
        co_return;
    }
    if (self)
        reload();
}

} // namespace zefamo
