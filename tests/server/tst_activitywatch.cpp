#include "server/ActivityWatch.h"
#include "server/AppPreferences.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zefamo;

namespace {
Json classes(std::initializer_list<std::pair<qint64, Json>> rows)
{
    Json items = Json::array();
    for (const auto &[id, unread] : rows)
        items.push_back({{"classId", id}, {"className", "پایتون"}, {"unreadCount", unread}});
    return items;
}

Json message(qint64 id, const char *sender, const char *text, bool mine = false)
{
    return {{"messageId", id}, {"senderName", sender}, {"text", text}, {"isMine", mine}};
}

QStringList keys(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.at(0).value<Activity>().key);
    return list;
}
} // namespace

// What is new for the student, read from the answers the poll fetches.
class ActivityWatchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<QSettings> m_store;

    std::unique_ptr<ActivityWatch> watch()
    {
        return std::make_unique<ActivityWatch>([this]() -> QSettings & { return *m_store; });
    }

private slots:
    void init()
    {
        qRegisterMetaType<Activity>();
        m_store =
            std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        m_store->clear();
    }

    // What is unread at sign-in is known; a count that grows reads that class's newest messages,
    // and only those the student did not write and has not heard of are announced, once, across restarts.
    void newClassMessagesOnceAcrossRestarts()
    {
        auto first = watch();
        QSignalSpy arrived(first.get(), &ActivityWatch::arrived);
        QVERIFY(first->takeConversations(classes({{5, 2}, {6, 0}})).isEmpty());
        QCOMPARE(first->unreadTotal(), 2);

        const auto grown = first->takeConversations(classes({{5, 4}, {6, 0}}));
        QCOMPARE(grown.size(), 1);
        QCOMPARE(grown[0].classId, 5);
        QCOMPARE(grown[0].growth, 2);
        QCOMPARE(first->unreadTotal(), 4);
        const Json page = Json::array({message(10, "رضا", "قدیمی"), message(11, "رضا", "خوانده نشده"),
                                       message(12, "سارا", "پیام من", true), message(13, "مریم", "جلسهٔ بعد؟"),
                                       message(14, "رضا", "سلام")});
        first->takeClassMessages(5, QStringLiteral("پایتون"), page, 2);
        // Two grew: the newest two not the student's own.
        QCOMPARE(keys(arrived), (QStringList{QStringLiteral("class:5:13"), QStringLiteral("class:5:14")}));
        const Activity last = arrived.last().at(0).value<Activity>();
        QCOMPARE(last.title, QStringLiteral("رضا — پایتون"));
        QCOMPARE(last.body, QStringLiteral("سلام"));
        QCOMPARE(last.classId, 5);

        // The same page again, and after a restart: nothing twice.
        arrived.clear();
        first->takeClassMessages(5, QStringLiteral("پایتون"), page, 2);
        auto restarted = watch();
        QSignalSpy again(restarted.get(), &ActivityWatch::arrived);
        QVERIFY(restarted->takeConversations(classes({{5, 4}, {6, 0}})).isEmpty());
        restarted->takeClassMessages(5, QStringLiteral("پایتون"), page, 2);
        QCOMPARE(arrived.count() + again.count(), 0);

        // One more, by the student: never announced; one by a teacher: announced.
        Json more = page;
        more.push_back(message(15, "سارا", "من", true));
        more.push_back(message(16, "استاد", "تمرین"));
        restarted->takeClassMessages(5, QStringLiteral("پایتون"), more, 2);
        QCOMPARE(keys(again), QStringList{QStringLiteral("class:5:16")});
    }

    void portalNotificationsOnceAcrossRestarts()
    {
        auto first = watch();
        QSignalSpy arrived(first.get(), &ActivityWatch::arrived);
        const Json before = {
            {"items", Json::array({{{"appNotificationId", 1}, {"isRead", false}, {"title", "قدیمی"}}})}};
        first->takeNotifications(before);
        QCOMPARE(arrived.count(), 0);
        Json after = before;
        after["items"].push_back(
            {{"appNotificationId", 2}, {"isRead", false}, {"title", "نمرهٔ تازه"}, {"message", "۱۸"}});
        after["items"].push_back({{"appNotificationId", 3}, {"isRead", true}, {"title", "خوانده"}});
        first->takeNotifications(after);
        QCOMPARE(keys(arrived), QStringList{QStringLiteral("notification:2")});
        QCOMPARE(arrived.last().at(0).value<Activity>().title, QStringLiteral("نمرهٔ تازه"));
        auto restarted = watch();
        QSignalSpy again(restarted.get(), &ActivityWatch::arrived);
        restarted->takeNotifications(after);
        QCOMPARE(again.count(), 0);
    }

    // A sign-out clears the account's preferences: the next account starts from what it has.
    void signOutStartsAfresh()
    {
        auto first = watch();
        QSignalSpy arrived(first.get(), &ActivityWatch::arrived);
        first->takeConversations(classes({{5, 1}}));
        first->takeNotifications(Json{{"items", Json::array()}});
        AppPreferences::clearAccountPreferences(*m_store);
        QVERIFY(first->takeConversations(classes({{5, 3}})).isEmpty());
        first->takeNotifications(
            Json{{"items", Json::array({{{"appNotificationId", 9}, {"isRead", false}}})}});
        QCOMPARE(arrived.count(), 0);
        QCOMPARE(first->unreadTotal(), 3);
    }

    // Whatever the server sends, counts stay counts and texts stay one plain line.
    void hostileAnswers()
    {
        auto first = watch();
        QSignalSpy total(first.get(), &ActivityWatch::unreadTotalChanged);
        const Json odd = Json::array({{{"classId", "5"}, {"unreadCount", 3}},
                                      {{"classId", 7}, {"unreadCount", -4}},
                                      {{"classId", 8}, {"unreadCount", "many"}},
                                      {{"classId", 9}, {"unreadCount", 1e300}},
                                      {{"unreadCount", 2}}});
        first->takeConversations(odd);
        QCOMPARE(first->unreadTotal(), 1'000'000);
        first->takeConversations(Json("not a list"));
        first->takeNotifications(Json::array());
        QCOMPARE(first->unreadTotal(), 1'000'000);
        QCOMPARE(total.count(), 1);

        QCOMPARE(ActivityWatch::excerpt(QStringLiteral("  سلام\n\nخوبی؟  ")), QStringLiteral("سلام خوبی؟"));
        QCOMPARE(ActivityWatch::excerpt(QStringLiteral("a\u202Eexe.txt")), QStringLiteral("aexe.txt"));
        QCOMPARE(ActivityWatch::excerpt(QStringLiteral("می\u200Cشود")), QStringLiteral("می\u200Cشود"));
        const QString cut = ActivityWatch::excerpt(QString(500, u'ب'));
        QCOMPARE(cut.size(), ActivityWatch::kMaxBody);
        QVERIFY(cut.endsWith(QChar(0x2026)));
    }
};

QTEST_GUILESS_MAIN(ActivityWatchTest)
#include "tst_activitywatch.moc"
