/*
 * Fetches the recipients a student can write to, turns each into a map of display fields and opens
 * the chat of the row that is picked. A load offers show to showKept for a kept answer, then
 * awaits the fresh one; both rebuild m_rows and fill in the drafts. The row model in the header is
 * built on the changed signal and rows(), so m_rows has to be up to date before changed is
 * emitted.
 */
#include "DirectChatsPage.h"

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "ConversationDrafts.h"
#include "base/Routes.h"
#include "frame/ShowToastError.h"

#include <QPointer>
#include <cmath>

namespace zefamo {

DirectChatsPage::DirectChatsPage(QObject *parent) : LoadingPage(parent) {}

DirectChatsPage::~DirectChatsPage()
{
    if (m_api)
        m_api->dispose();
}

QVariantMap DirectChatsPage::texts() const
{
    return {{QStringLiteral("title"), QStringLiteral("پیام‌های خصوصی")},
            {QStringLiteral("empty"), QStringLiteral("مخاطبی برای گفتگو وجود ندارد.")},
            {QStringLiteral("retry"), QStringLiteral("تلاش دوباره")},
            {QStringLiteral("draft"), QStringLiteral("پیش‌نویس")}};
}

// A record without an id or a type still gets a row, but one that cannot be opened: with
// recipientId 7 and no recipientType, the row holds 7, an empty type and openable false. The two
// titles differ just in the word used when the name is absent.
QVariantMap DirectChatsPage::rowOf(const Json &record)
{
    const std::optional<qint64> id = jsonId(jsonMember(record, "recipientId"));
    const std::optional<QString> type = jsonText(jsonMember(record, "recipientType"));
    const bool hasId = id.has_value();
    return {{QStringLiteral("recipientType"), type.value_or(QString())},
            {QStringLiteral("recipientId"), hasId ? QVariant(*id) : QVariant()},
            {QStringLiteral("openable"), hasId && type.has_value()},
            {QStringLiteral("title"), jsonText(jsonMember(record, "name")).value_or(QStringLiteral("کاربر"))},
            {QStringLiteral("conversationTitle"),
             jsonText(jsonMember(record, "name")).value_or(QStringLiteral("گفتگو"))},
            {QStringLiteral("subtitle"), jsonTextOr(jsonMember(record, "role"))}};
}

void DirectChatsPage::reload()
{
    load();
}

QString DirectChatsPage::recipientsPath()
{
    return QStringLiteral("/api/chat/recipients");
}

void DirectChatsPage::show(const Json &items)
{
    QVariantList rows;
    for (const Json &record : items) {
        if (record.is_object())
            rows.append(rowOf(record));
    }
    m_rows = rows;
    refreshDrafts();
}

QCoro::Task<> DirectChatsPage::load()
{
    QPointer<DirectChatsPage> self(this);
    const int generation = beginLoad();
    if (!m_api)
        m_api = std::make_unique<ChatApi>();
    showKept(recipientsPath(), [this](const Json &answer) { show(ChatApi::itemsOf(answer)); });
    try {
        const Json items = co_await m_api->messages(recipientsPath());
        // The page may be destroyed or a newer load begun during the wait. self is tested first,
        // because isCurrent must not be called on a page that is gone.
        if (!self || !isCurrent(generation))
            co_return;
        show(items);
        finishLoad();
    } catch (const std::exception &e) {
        if (self && isCurrent(generation)) {
            failLoad(e);
            // Out of reach with the list kept, the offline bar tells it.
            if (offlineText().isEmpty())
                ShowToastError::showError(e, self.data());
        }
    }
}

void DirectChatsPage::refreshDrafts()
{
    for (QVariant &row : m_rows) {
        QVariantMap fields = row.toMap();
        const bool openable = fields.value(QStringLiteral("openable")).toBool();
        // Without an id and a type the path would be built from an empty type or id 0, so such a
        // row gets an empty draft instead.
        fields.insert(QStringLiteral("draft"),
                      openable ? ConversationDrafts::excerpt(ChatConversationPage::directPath(
                                     fields.value(QStringLiteral("recipientType")).toString(),
                                     fields.value(QStringLiteral("recipientId")).toLongLong()))
                               : QString());
        // toMap gave a copy, so the row changes only when the map is put back.
        row = fields;
    }
}

void DirectChatsPage::returned()
{
    // In another state nothing is touched or emitted; show fills in the drafts itself when rows
    // arrive.
    if (state() != Load::Ready)
        return;
    refreshDrafts();
    Q_EMIT changed();
}

void DirectChatsPage::open(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const QVariantMap row = m_rows[index].toMap();
    if (!row.value(QStringLiteral("openable")).toBool())
        return;
    Routes::openDirectChat(row.value(QStringLiteral("recipientType")),
                           row.value(QStringLiteral("recipientId")),
                           row.value(QStringLiteral("conversationTitle")).toString());
}

} // namespace zefamo
