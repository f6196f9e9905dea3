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
    }

    void excerpts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lines and spaces")
            << QStringLiteral("  سلام\n\nخوبی؟  ") << QStringLiteral("سلام خوبی؟");
        QTest::newRow("direction override") << QStringLiteral("a\u202Eexe.txt") << QStringLiteral("aexe.txt");
        QTest::newRow("non-joiner kept") << QStringLiteral("می\u200Cشود") << QStringLiteral("می\u200Cشود");
        QTest::newRow("control characters")
            << QStringLiteral("a\u0001b\u001B[31mc\u007F") << QStringLiteral("ab[31mc");
        QTest::newRow("tags outside the first plane")
            << QString::fromUcs4(U"hi\U000E0001\U000E0041!") << QStringLiteral("hi!");
        QTest::newRow("a lone surrogate") << QString(QChar(0xD83D)) + u'x' << QStringLiteral("x");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a b");
    }
    void excerpts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ActivityWatch::excerpt(text), shown);
    }

    // Long texts end in an ellipsis at kMaxBody characters, and a character outside the first
    // plane is never cut in half.
    void longTextsAreCut()
    {
        const QString cut = ActivityWatch::excerpt(QString(500, u'ب'));
        QCOMPARE(cut.size(), ActivityWatch::kMaxBody);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QString faces;
        for (int i = 0; i < 300; ++i)
            faces += QString::fromUcs4(U"\U0001F600");
        const QString cutFaces = ActivityWatch::excerpt(faces);
        QCOMPARE(cutFaces.toUcs4().size(), ActivityWatch::kMaxBody);
        QVERIFY(
            std::none_of(cutFaces.cbegin(), cutFaces.cend(), [](QChar c) { return c.unicode() == 0xFFFD; }));
        QVERIFY(cutFaces.chopped(1).toUcs4().count(0x1F600) == ActivityWatch::kMaxBody - 1);
    }

    // A class whose messages could not be read counts as grown again at the next poll, so its new
    // messages are still announced; a poll reads a few grown classes, the rest at the next.
    void aFailedReadIsTriedAgain()
    {
        auto first = watch();
        QSignalSpy arrived(first.get(), &ActivityWatch::arrived);
        first->takeConversations(classes({{5, 1}}));
        QCOMPARE(first->takeConversations(classes({{5, 3}})).size(), 1);
        // The page did not come. At the next poll the class grew still, by as much.
        auto restarted = watch();
        const auto again = restarted->takeConversations(classes({{5, 3}}));
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].growth, 2);
        restarted->takeClassMessages(5, QStringLiteral("پایتون"),
                                     Json::array({message(20, "رضا", "یک"), message(21, "رضا", "دو")}), 2);
        QCOMPARE(restarted->takeConversations(classes({{5, 3}})).size(), 0);

        Json many = Json::array();
        for (qint64 id = 1; id <= 12; ++id)
            many.push_back({{"classId", id}, {"className", "کلاس"}, {"unreadCount", 0}});
        auto crowd = watch();
        crowd->takeConversations(many);
        for (Json &row : many)
            row["unreadCount"] = 1;
        QCOMPARE(crowd->takeConversations(many).size(), ActivityWatch::kMaxReadPerPoll);
        QCOMPARE(crowd->unreadTotal(), 12 + 0);
    }

    // What is kept stays bounded: classes that left the list are forgotten, and a long
    // notifications list is neither kept whole nor announced again piece by piece.
    void keptStateStaysBounded()
    {
        auto first = watch();
        QSignalSpy arrived(first.get(), &ActivityWatch::arrived);
        first->takeConversations(classes({{5, 0}, {6, 0}}));
        first->takeConversations(classes({{5, 1}, {6, 0}}));
        first->takeClassMessages(5, QStringLiteral("پایتون"), Json::array({message(30, "رضا", "سلام")}), 1);
        first->takeConversations(classes({{6, 0}}));
        const Json state = parseJson(m_store->value(ActivityWatch::stateKey).toByteArray());
        QVERIFY(!state["last"].contains("5"));
        QVERIFY(!state["unread"].contains("5"));

        Json items = Json::array();
        for (qint64 id = 1; id <= 800; ++id)
            items.push_back({{"appNotificationId", id}, {"isRead", false}, {"title", "اعلان"}});
        first->takeNotifications(Json{{"items", items}});
        arrived.clear();
        for (int poll = 0; poll < 3; ++poll) {
            auto restarted = watch();
            QSignalSpy again(restarted.get(), &ActivityWatch::arrived);
            restarted->takeNotifications(Json{{"items", items}});
            QCOMPARE(again.count(), 0);
        }
        QVERIFY(parseJson(m_store->value(ActivityWatch::stateKey).toByteArray())["notifications"].size() <=
                size_t(ActivityWatch::kMaxRemembered));

        // A flood of new ones: the newest few are announced, newest last.
        Json flood = items;
        for (qint64 id = 1000; id > 900; --id)
            flood.push_back({{"appNotificationId", id}, {"isRead", false}, {"title", "اعلان"}});
        first->takeNotifications(Json{{"items", flood}});
        QCOMPARE(keys(arrived), (QStringList{"notification:996", "notification:997", "notification:998",
                                             "notification:999", "notification:1000"}));
    }

    // Direct conversations the student opened are read one a poll in turn; what came after what
    // the student saw is announced once, across restarts, never the student's own.
    void directConversationsInTurn()
    {
        auto first = watch();
        QSignalSpy arrived(first.get(), &ActivityWatch::arrived);
        QVERIFY(!first->nextDirect());
        first->directSeen(QStringLiteral("teacher"), 7, QStringLiteral("مریم احمدی"), 10);
        first->directSeen(QStringLiteral("branch"), 2, QStringLiteral("پشتیبانی شعبه"), std::nullopt);
        QStringList turns;
        for (int i = 0; i < 3; ++i)
            turns.append(first->nextDirect()->path());
        QCOMPARE(turns,
                 (QStringList{"/api/chat/direct/branch/2/messages", "/api/chat/direct/teacher/7/messages",
                              "/api/chat/direct/branch/2/messages"}));

        const Json page =
            Json::array({message(9, "مریم احمدی", "قدیمی"), message(10, "مریم احمدی", "دیده شده"),
                         message(11, "سارا", "پیام خودم", true), message(12, "مریم احمدی", "تازه")});
        first->takeDirectMessages(QStringLiteral("teacher"), 7, page);
        QCOMPARE(keys(arrived), QStringList{QStringLiteral("direct:teacher:7:12")});
        const Activity activity = arrived[0][0].value<Activity>();
        QCOMPARE(activity.kind, Activity::DirectMessage);
        QCOMPARE(activity.title, QStringLiteral("مریم احمدی"));
        QCOMPARE(activity.body, QStringLiteral("تازه"));
        QCOMPARE(activity.recipientName, QStringLiteral("مریم احمدی"));

        // An empty conversation when seen: everything after is new.
        first->takeDirectMessages(QStringLiteral("branch"), 2,
                                  Json::array({message(3, "دفتر", "خوش آمدید")}));
        QCOMPARE(arrived.count(), 2);

        auto restarted = watch();
        QSignalSpy again(restarted.get(), &ActivityWatch::arrived);
        restarted->takeDirectMessages(QStringLiteral("teacher"), 7, page);
        restarted->takeDirectMessages(QStringLiteral("teacher"), 8, page);
        QCOMPARE(again.count(), 0);

        // Seen in the window again: nothing up to there is news.
        restarted->directSeen(QStringLiteral("teacher"), 7, QStringLiteral("مریم احمدی"), 14);
        Json more = page;
        more.push_back(message(13, "مریم احمدی", "دیده شد"));
        more.push_back(message(14, "مریم احمدی", "این هم"));
        restarted->takeDirectMessages(QStringLiteral("teacher"), 7, more);
        QCOMPARE(again.count(), 0);
    }

    // Only a few followed, the latest opened; a kind that is not a plain path segment is refused.
    void followedDirectConversationsAreBounded()
    {
        auto first = watch();
        for (qint64 id = 1; id <= 12; ++id)
            first->directSeen(QStringLiteral("teacher"), id, QStringLiteral("استاد"), 1);
        QCOMPARE(first->followed().size(), ActivityWatch::kMaxFollowed);
        QCOMPARE(first->followed().front().id, 12);
        for (const QString &type : {QString(), QStringLiteral(".."), QStringLiteral("."), QString(65, u'x'),
                                    QStringLiteral("a\nb")})
            first->directSeen(type, 99, QStringLiteral("x"), 1);
        QCOMPARE(first->followed().front().id, 12);
        first->directSeen(QStringLiteral("a/b?c"), 99, QStringLiteral("x"), 1);
        QCOMPARE(first->followed().front().path(), QStringLiteral("/api/chat/direct/a%2Fb%3Fc/99/messages"));
        AppPreferences::clearAccountPreferences(*m_store);
        QVERIFY(!first->nextDirect());
    }
};

QTEST_GUILESS_MAIN(ActivityWatchTest)
#include "tst_activitywatch.moc"
