/*
 * Fills the message list and keeps it current. load() first shows the kept page if nothing is
 * held, then fetches the newest page, merges it and asks the view to scroll when that suits where
 * the student is; older() extends the list upwards from its oldest message. Each has its own flag
 * against overlapping runs, and both check a QPointer after waiting because the page may have
 * closed. Read marks of a class conversation are sent by load() when it is on screen, or left
 * pending for markSeen().
 */
#include "ConversationTimeline.h"

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "base/Assign.h"
#include "base/Failures.h"
#include "base/Logging.h"
#include "base/Presence.h"
#include "server/ActivityWatch.h"

#include <QPointer>

namespace zefamo {

ConversationTimeline::ConversationTimeline(ChatConversationPage &page) : QObject(&page), m_page(page)
{
    // Messages that came while nobody looked are marked read once the conversation is seen again.
    connect(&Presence::instance(), &Presence::onScreenChanged, this, [this](bool onScreen) {
        if (onScreen && m_readMarkPending)
            markSeen();
    });
}

void ConversationTimeline::setDistanceToEnd(double distance)
{
    assignProperty(this, m_distanceToEnd, distance, &ConversationTimeline::distanceToEndChanged);
}

void ConversationTimeline::setRefreshing(bool refreshing)
{
    assignProperty(this, m_refreshing, refreshing, &ConversationTimeline::refreshingChanged);
}

void ConversationTimeline::setLoadingOlder(bool loading)
{
    assignProperty(this, m_loadingOlder, loading, &ConversationTimeline::loadingOlderChanged);
}

void ConversationTimeline::showKept()
{
    // Kept messages fill an empty list only; they are not merged over messages already held.
    if (!m_messages.isEmpty() || m_offline.showsSomething())
        return;
    const bool shown = m_offline.showKept(m_page.path(), [this](const Json &answer) {
        Json items;
        try {
            items = ChatApi::itemsOf(answer);
        } catch (const std::exception &) {
            // An unreadable kept answer leaves the list empty, and the check after this call then
            // returns with the loading state unchanged.
            return;
        }
        m_messages.mergeNewest(items);
        // A full page is taken to mean that more exist: with a page size of 50, 50 items set
        // hasOlder and 49 clear it.
        assignProperty(this, m_hasOlder, int(items.size()) >= m_page.pageSize(),
                       &ConversationTimeline::hasOlderChanged);
    });
    if (!shown || m_messages.isEmpty())
        return;
    // Tells load() to settle the list against the first answer instead of merging into it.
    m_keptOnly = true;
    assignProperty(this, m_initialLoading, false, &ConversationTimeline::initialLoadingChanged);
    Q_EMIT positionAtEndRequested();
}

QCoro::Task<> ConversationTimeline::load(bool silent)
{
    if (m_refreshing)
        co_return;
    QPointer<ConversationTimeline> self(this);
    showKept();
    setRefreshing(true);
    try {
        const Json items = co_await m_page.api().messages(m_page.path());
        if (!self)
            co_return;
        const bool wasEmpty = m_messages.isEmpty();
        // Measured before the merge, which changes the list's length. A distance of 119 counts as
        // near the end, 120 does not, and neither does a negative one unless the list was empty.
        const bool nearEnd = wasEmpty || (m_distanceToEnd >= 0 && m_distanceToEnd < kNearEnd);
        // A different count or a different last id means a change. Once older pages are held the
        // counts usually differ (50 fetched against 100 held), so nearEnd then decides whether to
        // scroll.
        bool pageChanged = int(items.size()) != m_messages.count();
        if (!pageChanged && !items.empty() && !m_messages.isEmpty()) {
            const auto lastFetched = ChatMessages::idOf(items.back());
            pageChanged = !lastFetched || *lastFetched != m_messages.lastId();
        }
        // Later refreshes bring the newest page again, which says nothing about what lies before
        // the oldest message held.
        if (wasEmpty)
            assignProperty(this, m_hasOlder, int(items.size()) >= m_page.pageSize(),
                           &ConversationTimeline::hasOlderChanged);
        // The first answer over what was kept settles it: what the server no longer has goes.
        if (m_keptOnly)
            m_messages.settleKept(items);
        else
            m_messages.mergeNewest(items);
        m_keptOnly = false;
        // Read before fresh(), so that the change of text can be announced; the text lives in
        // m_offline, which leaves the signal to this class.
        const bool wasOffline = !m_offline.text().isEmpty();
        m_offline.fresh();
        if (wasOffline)
            Q_EMIT offlineTextChanged();
        assignProperty(this, m_initialLoading, false, &ConversationTimeline::initialLoadingChanged);
        assignProperty(this, m_loadFailedEmpty, false, &ConversationTimeline::loadFailedEmptyChanged);
        assignProperty(this, m_loadFailed, false, &ConversationTimeline::loadFailedChanged);
        if (pageChanged && nearEnd) {
            if (wasEmpty)
                Q_EMIT positionAtEndRequested();
            else
                Q_EMIT scrollToEndRequested();
        }
        if (!m_page.isClassConversation() && Presence::instance().onScreen()) {
            // What the student saw of a direct conversation is not news; what comes after is
            // announced while the window is away (it has no unread count to go by).
            std::optional<qint64> newest;
            // Below 9.0e15, which is under 2^53, a double holds whole numbers exactly, so the
            // conversion loses nothing. An empty list or an id outside the range passes no newest
            // id.
            if (!m_messages.isEmpty() && m_messages.lastId() >= 0 && m_messages.lastId() < 9.0e15)
                newest = qint64(m_messages.lastId());
            ActivityWatch::instance().directSeen(m_page.recipientType(), m_page.recipientId(), m_page.title(),
                                                 newest);
        }
        if (m_page.isClassConversation()) {
            // Read marks only while the student can see the conversation.
            if (Presence::instance().onScreen()) {
                m_readMarkPending = false;
                co_await m_page.api().markRead(m_page.classId());
                if (!self)
                    co_return;
            } else {
                // markSeen() picks this up when the conversation comes back on screen.
                m_readMarkPending = true;
            }
        }
    } catch (const std::exception &failure) {
        if (self) {
            assignProperty(this, m_initialLoading, false, &ConversationTimeline::initialLoadingChanged);
            // Separates a failure with nothing to show from one where the messages held stay in
            // view.
            assignProperty(this, m_loadFailedEmpty, m_messages.isEmpty(),
                           &ConversationTimeline::loadFailedEmptyChanged);
            assignProperty(this, m_loadFailed, true, &ConversationTimeline::loadFailedChanged);
            // Out of reach with messages shown, the offline bar tells it; any other failure is told.
            const QString before = m_offline.text();
            // holdOn() is asked only when messages are shown. With an empty list the failure
            // counts as not offline, so a load that is not silent reports it.
            const bool offline = !m_messages.isEmpty() && m_offline.holdOn(failure);
            if (m_offline.text() != before)
                Q_EMIT offlineTextChanged();
            if (!silent && !offline)
                m_page.error(failure);
        }
    }
    if (self)
        setRefreshing(false);
}

QCoro::Task<> ConversationTimeline::older()
{
    // Without a first message there is no id to ask from.
    if (m_loadingOlder || m_messages.isEmpty())
        co_return;
    QPointer<ConversationTimeline> self(this);
    setLoadingOlder(true);
    try {
        // The first row is the oldest held, so its messageId marks where the next page ends.
        const QString olderPath = m_page.path() + QStringLiteral("?beforeId=") +
                                  jsonTextOr(jsonMember(m_messages.rows().front().record, "messageId"));
        const Json items = co_await m_page.api().messages(olderPath);
        if (!self)
            co_return;
        // The rows go in above the ones in view, which the list keeps where they are.
        Q_EMIT aboutToMergeOlder();
        m_messages.mergeOlder(items);
        assignProperty(this, m_hasOlder, int(items.size()) >= m_page.pageSize(),
                       &ConversationTimeline::hasOlderChanged);
        // Cleared before the signal, so that a listener asking for another page from olderMerged
        // is not turned away by the check at the top.
        setLoadingOlder(false);
        Q_EMIT olderMerged();
    } catch (const std::exception &failure) {
        if (self)
            m_page.error(failure);
    }
    // Needed for the failure path, which would otherwise block later requests.
    if (self)
        setLoadingOlder(false);
}

QCoro::Task<> ConversationTimeline::markSeen()
{
    if (!m_page.isClassConversation() || !Presence::instance().onScreen() || !m_readMarkPending)
        co_return;
    QPointer<ConversationTimeline> self(this);
    // Cleared before the wait, so that a second call meanwhile sends no duplicate mark. A failure
    // sets it again, and the next return to the screen retries; the student is not told, as
    // nothing they asked for has failed.
    m_readMarkPending = false;
    try {
        co_await m_page.api().markRead(m_page.classId());
    } catch (const std::exception &failure) {
        qCDebug(lcChat).noquote() << "read mark failed:" << failureText(failure);
        if (self)
            m_readMarkPending = true;
    }
}

} // namespace zefamo
