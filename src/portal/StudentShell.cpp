/*
 * Runs the tabs, the menu and the background poll of the student's home. start() polls once and
 * then on a timer; poll() asks for the conversations first, then reads the classes whose unread
 * count grew, one direct conversation and the notifications. Each answer goes to ActivityWatch,
 * which remembers what is known and announces what is new. m_polling keeps polls from overlapping,
 * and polled() is emitted when a round reaches its end.
 */
#include "StudentShell.h"

#include "base/Clock.h"
#include "base/Failures.h"
#include "base/Logging.h"
#include "base/Routes.h"
#include "server/ActivityWatch.h"
#include "server/ApiClient.h"

namespace zefamo {

namespace {
// One tab: its name and icon on the side rail, then on the bottom bar.
struct Tab
{
    const char16_t *railLabel;
    const char *railIcon;
    const char16_t *barLabel;
    const char *barIcon;
};
// The position in this table is the tab index held in m_currentIndex. seeAllCourses() jumps to
// index 2, the third entry, so a change of order here has to be followed there.
const Tab kTabs[] = {
    {u"خانه", "home", u"کلاس‌ها", "school"},
    {u"کلاس و دوره‌های من", "school", u"دوره‌های من", "bookmark_border"},
    {u"انتخاب دوره", "menu_book", u"دوره‌های جدید", "auto_stories"},
    {u"تاریخچه", "history", u"تاریخچه من", "history"},
};

struct MenuRow
{
    const char16_t *title;
    const char *icon;
    Routes::Route route;
    // A plain function pointer, so the lambdas below cannot capture anything; a row that needs the
    // shell gets it as the argument.
    void (*open)(StudentShell &shell);
};
const MenuRow kMenuRows[] = {
    // The class conversations run the unread recount when the student comes back from one.
    {u"گفت‌وگوها", "chat_bubble_outline", Routes::ChatsPage,
     [](StudentShell &shell) { Routes::openChats(&shell); }},
    {u"پیام خصوصی", "mark_chat_unread", Routes::DirectChatsPage,
     [](StudentShell &) { Routes::openDirectChats(); }},
    {u"پروفایل", "person_outline", Routes::ProfilePage, [](StudentShell &) { Routes::openProfile(); }},
    {u"حضور و غیاب من", "fact_check", Routes::StudentAttendancePage,
     [](StudentShell &) { Routes::openAttendance(); }},
    {u"اعلان‌ها", "notifications_none", Routes::StudentNotificationsPage,
     [](StudentShell &) { Routes::openNotifications(); }},
};
} // namespace

void StudentShell::setCurrentIndex(int index)
{
    // With four tabs the accepted range is 0 to 3. Choosing the current tab again emits nothing.
    if (index < 0 || index >= int(std::size(kTabs)) || index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

StudentShell::StudentShell(QObject *parent)
    : QObject(parent), m_railTabs({"label", "icon"}, this), m_barTabs({"label", "icon"}, this)
{
    QVariantList rail;
    QVariantList bar;
    // Both lists are filled in one pass, so a position means the same tab in either and one
    // current index serves both.
    for (const Tab &tab : kTabs) {
        rail.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf16(tab.railLabel)},
                                {QStringLiteral("icon"), QString::fromLatin1(tab.railIcon)}});
        bar.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf16(tab.barLabel)},
                               {QStringLiteral("icon"), QString::fromLatin1(tab.barIcon)}});
    }
    m_railTabs.setRows(rail);
    m_barTabs.setRows(bar);
}

QVariantList StudentShell::menuRows() const
{
    QVariantList rows;
    for (const MenuRow &row : kMenuRows) {
        rows.append(QVariantMap{{QStringLiteral("title"), QString::fromUtf16(row.title)},
                                {QStringLiteral("icon"), QString::fromLatin1(row.icon)},
                                {QStringLiteral("route"), Routes::name(row.route)},
                                {QStringLiteral("available"), Routes::canOpen(row.route)}});
    }
    return rows;
}

void StudentShell::start()
{
    // The timer doubles as the mark that start() has already run.
    if (m_timer)
        return;
    refreshUnread();
    m_timer =
        Clock::current().start(std::chrono::seconds(kPollSeconds), true, this, [this] { refreshUnread(); });
}

void StudentShell::openProfile()
{
    Routes::openProfile();
}

void StudentShell::openMenuRow(int row)
{
    // The row is a position in kMenuRows, which menuRows() lists in the same order.
    if (row < 0 || row >= int(std::size(kMenuRows)))
        return;
    kMenuRows[row].open(*this);
}

void StudentShell::openClasses()
{
    Routes::openClasses();
}

void StudentShell::refreshUnread()
{
    // A tick while the last poll is still out is skipped: a slow portal never gets a pile of them.
    if (m_polling)
        return;
    poll();
}

QCoro::Task<> StudentShell::poll()
{
    QPointer<StudentShell> self(this);
    // Set before the first co_await, so the flag is already up when refreshUnread() returns. Each
    // way out with the shell still alive must clear it, or no later tick would poll again.
    m_polling = true;
    QList<ActivityWatch::Grown> grown;
    try {
        const Json conversations = co_await ApiClient().conversations();
        if (self)
            grown = ActivityWatch::instance().takeConversations(conversations);
    } catch (const std::exception &e) {
        qCDebug(lcApp).noquote() << "conversation poll failed:" << failureText(e);
        // Without the conversations the round ends here: the poll count stays as it is and
        // polled() is not emitted.
        if (self)
            m_polling = false;
        co_return;
    }
    if (!self)
        co_return;
    // What grew is read where it is: the newest page of that class, then a direct conversation and
    // the portal's notifications.
    // Each failure is quiet; the next tick asks again.
    for (const ActivityWatch::Grown &conversation : grown) {
        // Caught per class, so one failed read does not stop the others. If the stored count is 2
        // and the server says 5, growth is 3; takeClassMessages() raises the stored count to 5
        // only after a good read. After a failure it stays at 2, and the growth is still there for
        // the next poll.
        try {
            const Json page =
                co_await ApiClient().get(QStringLiteral("/api/chat/classes/") +
                                         QString::number(conversation.classId) + QStringLiteral("/messages"));
            if (!self)
                co_return;
            ActivityWatch::instance().takeClassMessages(conversation.classId, conversation.className,
                                                        ApiClient::itemsOf(page), conversation.growth);
        } catch (const std::exception &e) {
            qCDebug(lcApp).noquote() << "new messages could not be read:" << failureText(e);
            if (!self)
                co_return;
        }
    }
    // One followed direct conversation a poll, in turn: they have no unread counts to go by.
    if (const auto direct = ActivityWatch::instance().nextDirect()) {
        // nextDirect() has already moved the turn on, so a conversation that fails here waits
        // until its turn comes round again. Its last known message id is unchanged, so messages
        // newer than that still count as new then.
        try {
            const Json page = co_await ApiClient().get(direct->path());
            if (!self)
                co_return;
            ActivityWatch::instance().takeDirectMessages(direct->type, direct->id, ApiClient::itemsOf(page));
        } catch (const std::exception &e) {
            qCDebug(lcApp).noquote() << "a direct conversation could not be read:" << failureText(e);
            if (!self)
                co_return;
        }
    }
    try {
        const Json notifications = co_await ApiClient().notifications();
        if (!self)
            co_return;
        ActivityWatch::instance().takeNotifications(notifications);
    } catch (const std::exception &e) {
        qCDebug(lcApp).noquote() << "notification poll failed:" << failureText(e);
        if (!self)
            co_return;
    }
    // Reached even when the class, direct or notification reads failed, so the count tells of
    // finished rounds, not of complete ones.
    m_polling = false;
    ++m_pollCount;
    Q_EMIT polled();
}

} // namespace zefamo
