/*
 * Turns the server's list of class conversations into display rows and opens the one that is
 * chosen. Kept and freshly fetched answers both go through show(), which builds the rows and then
 * adds the locally stored drafts. open() raises a flag that returned() consumes, so coming back
 * reloads the list once.
 */
#include "ChatsPage.h"
#include "base/PersianNumber.h"

#include "ChatConversationPage.h"
#include "ConversationDrafts.h"
#include "base/JsonText.h"
#include "base/Routes.h"
#include "server/ApiClient.h"

#include <QPointer>
#include <cmath>

namespace zefamo {

QVariantMap ChatsPage::texts() const
{
    return {{QStringLiteral("title"), QStringLiteral("گفت‌وگوی کلاس‌ها")},
            {QStringLiteral("subtitle"), QStringLiteral("ارتباط امن با استاد و شعبه")},
            {QStringLiteral("empty"),
             QStringLiteral("گفت‌وگویی برای نمایش وجود ندارد.")},
            {QStringLiteral("pageTitle"), QStringLiteral("گفت‌وگوها")},
            {QStringLiteral("unread"), QStringLiteral("پیام خوانده‌نشده")},
            {QStringLiteral("draft"), QStringLiteral("پیش‌نویس")}};
}

// A record without a usable class id still gets a row, but "openable" is false and open() ignores
// it. A count of 0 or less gives an empty "unread" text.
QVariantMap ChatsPage::rowOf(const Json &record)
{
    const Json &classId = jsonMember(record, "classId");
    const Json &unread = jsonMember(record, "unreadCount");
    const std::optional<qint64> id = jsonId(classId);
    const bool hasId = id.has_value();
    const qint64 count = jsonCount(unread);
    return {
        {QStringLiteral("classId"), hasId ? QVariant(*id) : QVariant()},
        {QStringLiteral("openable"), hasId},
        {QStringLiteral("title"), jsonText(jsonMember(record, "className")).value_or(QStringLiteral("کلاس"))},
        {QStringLiteral("conversationTitle"),
         jsonText(jsonMember(record, "className")).value_or(QStringLiteral("گفت‌وگو"))},
        {QStringLiteral("subtitle"),
         jsonText(jsonMember(record, "lastMessage")).value_or(QStringLiteral("هنوز پیامی ثبت نشده"))},
        {QStringLiteral("unread"), count > 0 ? persianNumber(count) : QString()}};
}

void ChatsPage::reload()
{
    load();
}

void ChatsPage::show(const Json &items)
{
    QVariantList rows;
    for (const Json &record : items) {
        if (record.is_object())
            rows.append(rowOf(record));
    }
    // The rows must be in place first, because refreshDrafts() edits m_rows itself.
    m_rows = rows;
    refreshDrafts();
}

QCoro::Task<> ChatsPage::load()
{
    // The page may be destroyed while the request runs, so self is tested before any member is
    // touched. The generation then drops an answer or failure whose load is no longer current.
    QPointer<ChatsPage> self(this);
    const int generation = beginLoad();
    showKept(ApiClient::conversationsPath(),
             [this](const Json &answer) { show(ApiClient::itemsOf(answer)); });
    try {
        const Json items = co_await ApiClient().conversations();
        if (!self || !isCurrent(generation))
            co_return;
        show(items);
        finishLoad();
    } catch (const std::exception &e) {
        if (self && isCurrent(generation))
            failLoad(e);
    }
}

void ChatsPage::refreshDrafts()
{
    for (QVariant &row : m_rows) {
        // toMap() gives a copy, so the changed map is written back into the row below.
        QVariantMap fields = row.toMap();
        const QVariant classId = fields.value(QStringLiteral("classId"));
        fields.insert(QStringLiteral("draft"),
                      classId.isValid()
                          ? ConversationDrafts::excerpt(ChatConversationPage::classPath(classId.toLongLong()))
                          : QString());
        row = fields;
    }
}

void ChatsPage::open(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const QVariantMap row = m_rows[index].toMap();
    if (!row.value(QStringLiteral("openable")).toBool())
        return;
    m_conversationOpen = true;
    Routes::openChatRoom(row.value(QStringLiteral("classId")),
                         row.value(QStringLiteral("conversationTitle")).toString());
}

void ChatsPage::returned()
{
    // Without a conversation opened by open() this does nothing, and a second call is ignored too.
    if (!m_conversationOpen)
        return;
    m_conversationOpen = false;
    reload();
    Q_EMIT unreadChanged();
}

} // namespace zefamo
