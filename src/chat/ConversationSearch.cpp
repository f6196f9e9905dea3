#include "ConversationSearch.h"

#include "ChatConversationPage.h"
#include "base/JsonText.h"
#include "base/PersianNumber.h"
#include "persian/SearchFold.h"

namespace zefamo {

ConversationSearch::ConversationSearch(ChatConversationPage &page) : QObject(&page), m_page(page)
{
    ChatMessages *messages = m_page.timeline()->messages();
    // New messages, an older page or a changed message find again, keeping the current match.
    const auto again = [this] {
        if (m_active && m_asked)
            refind(false);
    };
    connect(messages, &QAbstractItemModel::rowsInserted, this, again);
    connect(messages, &QAbstractItemModel::dataChanged, this, again);
    connect(m_page.timeline(), &ConversationTimeline::hasOlderChanged, this,
            &ConversationSearch::canSearchOlderChanged);
    // Asked to look further back: the nearest older match of the new page becomes the current one.
    connect(m_page.timeline(), &ConversationTimeline::olderMerged, this, [this] {
        if (!m_lookingBack)
            return;
        m_lookingBack = false;
        // From the oldest match held before, or from none: the newest match older than that.
        const qsizetype from =
            m_lookingBackFrom >= 0 ? m_matches.indexOf(m_lookingBackFrom) : m_matches.size();
        if (from > 0) {
            m_current = int(from) - 1;
            Q_EMIT resultChanged();
            Q_EMIT currentMatchShown();
        }
    });
}

void ConversationSearch::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        m_matches.clear();
        m_current = -1;
        m_asked = false;
        Q_EMIT resultChanged();
    } else if (!m_query.trimmed().isEmpty()) {
        refind(true);
    }
    Q_EMIT activeChanged();
}

void ConversationSearch::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    if (m_active)
        refind(true);
}

namespace {
// Sender names are shown, and found, on other people's messages of a class conversation.
bool isMine(const Json &record)
{
    const Json &mine = jsonMember(record, "isMine");
    return mine.is_boolean() && mine.get<bool>();
}
} // namespace

bool ConversationSearch::matches(int row, const QString &folded) const
{
    // The record's own fields, read as text: nothing of the drawn row is made for a search.
    const Json &record = m_page.timeline()->messages()->rows()[std::size_t(row)].record;
    return SearchFold::contains(jsonTextOr(jsonMember(record, "text")), folded) ||
           SearchFold::contains(jsonTextOr(jsonMember(jsonMember(record, "attachment"), "fileName")),
                                folded) ||
           (m_page.isClassConversation() && !isMine(record) &&
            SearchFold::contains(jsonTextOr(jsonMember(record, "senderName")), folded));
}

void ConversationSearch::refind(bool fromNewest)
{
    const double kept = fromNewest ? -1 : currentId();
    const QString folded = SearchFold::fold(m_query);
    m_asked = !folded.isEmpty();
    m_matches.clear();
    m_current = -1;
    if (m_asked) {
        const int count = m_page.timeline()->messages()->count();
        for (int row = 0; row < count; ++row) {
            if (matches(row, folded))
                m_matches.append(m_page.timeline()->messages()->rows()[std::size_t(row)].id);
        }
        m_current = kept >= 0 ? int(m_matches.indexOf(kept)) : -1;
        if (m_current < 0 && !m_matches.isEmpty())
            m_current = int(m_matches.size()) - 1;
    }
    Q_EMIT resultChanged();
    if (fromNewest && m_current >= 0)
        Q_EMIT currentMatchShown();
}

double ConversationSearch::currentId() const
{
    return m_current >= 0 && m_current < m_matches.size() ? m_matches[m_current] : -1;
}

int ConversationSearch::currentRow() const
{
    const double id = currentId();
    return id >= 0 ? m_page.timeline()->messages()->rowOf(id) : -1;
}

QString ConversationSearch::resultText() const
{
    if (!m_asked)
        return {};
    if (m_matches.isEmpty())
        return QStringLiteral("یافت نشد");
    // Counted from the newest: the newest match is the first.
    return persianNumber(qint64(m_matches.size()) - m_current) + QStringLiteral(" از ") +
           persianNumber(qint64(m_matches.size()));
}

bool ConversationSearch::canSearchOlder() const
{
    return m_page.timeline()->hasOlder();
}

void ConversationSearch::older()
{
    if (m_matches.isEmpty())
        return;
    m_current = m_current > 0 ? m_current - 1 : int(m_matches.size()) - 1;
    Q_EMIT resultChanged();
    Q_EMIT currentMatchShown();
}

void ConversationSearch::newer()
{
    if (m_matches.isEmpty())
        return;
    m_current = m_current + 1 < m_matches.size() ? m_current + 1 : 0;
    Q_EMIT resultChanged();
    Q_EMIT currentMatchShown();
}

void ConversationSearch::searchOlder()
{
    if (!canSearchOlder())
        return;
    // From the oldest match held, the next one found further back becomes the current one.
    m_lookingBack = m_current == 0 || m_matches.isEmpty();
    m_lookingBackFrom = m_matches.isEmpty() ? -1 : m_matches.first();
    m_page.timeline()->loadOlder();
}

} // namespace zefamo
