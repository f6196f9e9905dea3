#include "StudentShell.h"

#include "base/Clock.h"
#include "base/Failures.h"
#include "base/Logging.h"
#include "base/Routes.h"
#include "server/ApiClient.h"

namespace zefamo {

namespace {
struct MenuRow
{
    const char16_t *title;
    const char *icon;
    Routes::Route route;
};
const MenuRow kMenuRows[] = {
    {u"گفت‌وگوها", "chat_bubble_outline", Routes::ChatsPage},
    {u"پیام خصوصی", "mark_chat_unread", Routes::DirectChatsPage},
    {u"پروفایل", "person_outline", Routes::ProfilePage},
    {u"حضور و غیاب من", "fact_check", Routes::StudentAttendancePage},
    {u"اعلان‌ها", "notifications_none", Routes::StudentNotificationsPage},
};
} // namespace

void StudentShell::setCurrentIndex(int index)
{
    if (index < 0 || index > 3 || index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

QStringList StudentShell::railLabels() const
{
    return {QStringLiteral("خانه"), QStringLiteral("کلاس و دوره‌های من"),
            QStringLiteral("انتخاب دوره"), QStringLiteral("تاریخچه")};
}

QStringList StudentShell::railIcons() const
{
    return {QStringLiteral("home"), QStringLiteral("school"), QStringLiteral("menu_book"),
            QStringLiteral("history")};
}

QStringList StudentShell::barLabels() const
{
    return {QStringLiteral("کلاس‌ها"), QStringLiteral("دوره‌های من"),
            QStringLiteral("دوره‌های جدید"), QStringLiteral("تاریخچه من")};
}

QStringList StudentShell::barIcons() const
{
    return {QStringLiteral("school"), QStringLiteral("bookmark_border"), QStringLiteral("auto_stories"),
            QStringLiteral("history")};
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
    if (row < 0 || row >= int(std::size(kMenuRows)))
        return;
    switch (kMenuRows[row].route) {
    case Routes::ChatsPage:
        // The class conversations run the unread recount when the student comes back from one.
        Routes::openChats(this);
        break;
    case Routes::DirectChatsPage:
        Routes::openDirectChats();
        break;
    case Routes::ProfilePage:
        Routes::openProfile();
        break;
    case Routes::StudentAttendancePage:
        Routes::openAttendance();
        break;
    case Routes::StudentNotificationsPage:
        Routes::openNotifications();
        break;
    default:
        break;
    }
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
    m_polling = true;
    try {
        co_await ApiClient().conversations();
    } catch (const std::exception &e) {
        qCDebug(lcApp).noquote() << "conversation poll failed:" << failureText(e);
        if (self)
            m_polling = false;
        co_return;
    }
    if (!self)
        co_return;
    m_polling = false;
    ++m_pollCount;
    Q_EMIT polled();
}

} // namespace zefamo
