/*
 * Exercises the chat conversation page, its message list, composer and search, and the two chat
 * list pages against a recording test server. Most tests sign in to a TestEnv, let a Conversation
 * script the replies, start() a page and wait until its timeline stops refreshing. They then
 * change a field of the Conversation and either advance the test clock by eight seconds or run a
 * task, and check the requests, the signals and the toast that follow. The script has to be in
 * place before start(), because that call sends the first request. Toasts, window presence,
 * preferences and followed conversations are reached through process-wide objects, so tests that
 * change them put them back or clear them.
 */
#include "RecordingLauncher.h"
#include "SignalLog.h"
#include "TestEnv.h"
#include "server/ActivityWatch.h"
#include "server/OfflineStore.h"

#include "base/AppConfig.h"
#include "base/Presence.h"
#include "base/PrivateFiles.h"
#include "chat/ChatApi.h"
#include "chat/ChatConversationPage.h"
#include "chat/ChatMessages.h"
#include "chat/ChatsPage.h"
#include "chat/ConversationDrafts.h"
#include "chat/DirectChatsPage.h"
#include "chat/MessageLinks.h"
#include "frame/ToastHost.h"
#include "persian/SearchFold.h"
#include "server/AppPreferences.h"
#include "server/Session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;
using namespace std::chrono;

namespace {
// Builds one message as the server would send it. An empty text is replaced by the word for
// message followed by the id, so a caller cannot ask for a truly empty text here. Sender and time
// are the same for each id, which leaves the id and the text as what tells two messages apart.
Json message(qint64 id, const QString &text = QString(), bool mine = false)
{
    Json m{{"messageId", id}, {"isMine", mine}, {"senderName", "رضا"}, {"sentAt", "2026-12-01T10:00:00Z"}};
    m["text"] = text.isEmpty() ? "پیام " + std::to_string(id) : toStd(text);
    return m;
}

// Both ends are included: idsPage(301, 500) is 200 messages. The model tests merge such an array
// directly, and the server tests wrap it with answer().
Json idsPage(qint64 from, qint64 to)
{
    // Starts as an array, not as a plain Json, so that a range with nothing in it is still written
    // as [] and not as null.
    Json items = Json::array();
    for (qint64 id = from; id <= to; ++id)
        items.push_back(message(id));
    return items;
}

// Wraps a page in the object with an "items" list that the chat endpoints reply with.
QByteArray answer(const Json &items)
{
    return QByteArray::fromStdString(Json{{"items", items}}.dump());
}

// The test's server side of one conversation: the newest page, older pages by beforeId, and
// switches for failures.
struct Conversation
{
    // Read again at each request, so a test changes what the next refresh brings by assigning a
    // new page between two loads.
    Json newest = Json::array();
    // Gets the beforeId of the request and gives the page that ends before it. The default has
    // nothing older.
    std::function<Json(qint64)> older = [](qint64) { return Json::array(); };
    // Applies to the newest page and to older pages alike. Read marks and sends have statuses of
    // their own.
    int messagesStatus = 200;
    int readStatus = 200;
    // Used for each POST that is not a read mark, so for texts and attachments both. Other values
    // than 200 come with a Persian message in the body, which the page is expected to show.
    int sendStatus = 200;
    // Leaves a send without any answer, which holds the composer in its sending state. It is
    // looked at before sendStatus, so that status then has no effect.
    bool silentSend = false;
    // Milliseconds before the newest page is answered.
    int newestDelayMs = 0;

    // The handler keeps a pointer to this object and reads its fields on each request. The
    // Conversation must therefore stay alive, and must not be moved, for as long as the server may
    // be asked something.
    void serve(RecordingServer &server)
    {
        server.setHandler([this](const RecordingServer::Request &r) {
            const QByteArray path = r.path;
            // Marking as read is a POST too, so it has to be recognised before the general POST
            // case. Otherwise sendStatus and silentSend would decide its answer as well.
            if (path.endsWith("/read"))
                return Reply::json(readStatus, "{}");
            if (r.method == "POST") {
                if (silentSend)
                    return Reply::never();
                return Reply::json(sendStatus, sendStatus == 200 ? "{}" : R"({"message":"ارسال نشد"})");
            }
            // Comes before beforeId is looked at, so a failing request for an older page never
            // reaches the older callback. olderPages() relies on this: its list of asked ids does
            // not grow on the failure.
            if (messagesStatus != 200)
                return Reply::json(messagesStatus, "{}");
            // "beforeId=" is nine characters long, so the number starts at at + 9: "beforeId=301"
            // gives 301. The rest of the path is converted whole, so the parameter has to be the
            // last one; with more text behind the digits the conversion gives 0.
            const int at = path.indexOf("beforeId=");
            if (at >= 0)
                return Reply::json(200, answer(older(path.mid(at + 9).toLongLong())));
            Reply reply = Reply::json(200, answer(newest));
            // Only the newest page is held back; failures, older pages and POSTs are answered
            // without this delay.
            reply.delayMs = newestDelayMs;
            return reply;
        });
    }
};

// Counts by exact method and by a part of the path, so "GET" with "/messages" counts the newest
// page and older pages together. Tests that compare counts before and after a tick take the first
// count while no load is out.
int countRequests(const RecordingServer &server, const QByteArray &method, const QByteArray &pathPart)
{
    int n = 0;
    for (const auto &r : server.requests())
        n += (r.method == method && r.path.contains(pathPart)) ? 1 : 0;
    return n;
}

// Gives a page that is set up but not started, so a test can attach spies or place a draft before
// the first request. Another classId gives another conversation, with a path and a draft of its
// own.
std::unique_ptr<ChatConversationPage> classPage(qint64 classId = 5)
{
    auto page = std::make_unique<ChatConversationPage>();
    page->setClassId(classId);
    page->setTitle(QStringLiteral("پایتون"));
    return page;
}

// The counterpart of classPage() for a conversation with one person, here always teacher 201.
// Tests that look up its draft or its followed entry use the same pair.
std::unique_ptr<ChatConversationPage> directPage()
{
    auto page = std::make_unique<ChatConversationPage>();
    page->setRecipientType(QStringLiteral("teacher"));
    page->setRecipientId(201);
    page->setTitle(QStringLiteral("استاد"));
    return page;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row. A failed check
// returns from the slot at once, so anything that must be undone needs a guard and cannot be left
// to the last lines.
class ConversationTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and before each row of a table. The toast host is one shared instance,
    // so a toast left by an earlier test would otherwise satisfy a text check or break a check
    // that nothing is shown.
    void init() { ToastHost::instance().closeAll(); }

    void mergeOrdersAndReplaces_data();
    void mergeOrdersAndReplaces();
    void mergeChangesRowsInPlace();
    void paths();

    void firstLoadAndPageSize_data();
    void firstLoadAndPageSize();
    void olderPages();
    void nearEndRule_data();
    void nearEndRule();
    void refreshFailuresAreSilent();
    void refreshTickWhileOneIsOutIsSkipped();
    void readMarksWaitWhileNobodyLooks();
    void directConversationsSeenAreFollowed();
    void readMarkingFailureFailsTheLoad();
    void overlappingLoadsAreDropped();
    void sendingText();
    void sendFailureKeepsEverything();
    void sendingWhileRefreshing();
    void uploadProgressTexts_data();
    void uploadProgressTexts();
    void closingMidSendLeavesNoToast();
    void unauthorisedSignsOut();
    void membersLoadOnceAndFailSilently();
    void eachPartNotifiesOnlyWhatChanged();

    void classRows_data();
    void classRows();
    void recipientRows_data();
    void recipientRows();
    void returningFromAConversationReloads();
    void recipientsFailureIsAToast();
    void draftsStayWithTheirConversation();
    void draftAttachmentsComeBackUntilSent();
    void draftsGoAtSignOut();
    void rowsSayWhereADraftIsLeft();
    void linksInMessages_data();
    void linksInMessages();
    void linkMarkupStaysText();
    void onlyWebAddressesOpen();
    void searchFolds_data();
    void searchFolds();
    void searchMovesBetweenMatchesAndLooksBack();
    void droppedFilesGoThroughTheChecks_data();
    void droppedFilesGoThroughTheChecks();
    void pasteTakesFilesAndPictures();
};

// Each row merges "held" into an empty model and then "fetched" on top, as a newest page or as an
// older one. "ids" is the expected order afterwards, and "textOf3" tells which copy of message 3
// survived.
void ConversationTest::mergeOrdersAndReplaces_data()
{
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QByteArray>("fetched");
    QTest::addColumn<bool>("newest");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("textOf3");
    QTest::newRow("answer out of order")
        << QByteArray("[]") << QByteArray(R"([{"messageId":3,"text":"c"},{"messageId":1},{"messageId":2}])")
        << true << "1,2,3"
        << "c";
    // Within one page the later copy counts: message 3 comes as "a" and then as "b", and one row
    // with "b" is left.
    QTest::newRow("later duplicate in a page wins")
        << QByteArray("[]") << QByteArray(R"([{"messageId":3,"text":"a"},{"messageId":3,"text":"b"}])")
        << true << "3"
        << "b";
    // A newest page is fresher than what is held, so its copy of message 3 replaces the old text
    // while 4 is added behind it.
    QTest::newRow("fetched replaces held")
        << QByteArray(R"([{"messageId":3,"text":"old"}])")
        << QByteArray(R"([{"messageId":3,"text":"new"},{"messageId":4}])") << true << "3,4"
        << "new";
    // The opposite of the row above: an older page adds what is not held yet, here message 1, but
    // does not overwrite a message that is already there.
    QTest::newRow("held wins over an older page")
        << QByteArray(R"([{"messageId":3,"text":"held"}])")
        << QByteArray(R"([{"messageId":1},{"messageId":3,"text":"page"}])") << false << "1,3"
        << "held";
    // Ids are compared as numbers. The fetched 12.0 meets the held 12 instead of adding a second
    // row, and 3 sorts before 12, which an order by text would turn round.
    QTest::newRow("12.0 and 12 are one message")
        << QByteArray(R"([{"messageId":12}])")
        << QByteArray(R"([{"messageId":12.0},{"messageId":3,"text":"x"}])") << true << "3,12"
        << "x";
    // New ids go between the held ones and not just to either end: 3 lands between 1 and 5, 7
    // between 5 and 9, and 10 at the end.
    QTest::newRow("gaps fill between held")
        << QByteArray(R"([{"messageId":1},{"messageId":5},{"messageId":9}])")
        << QByteArray(R"([{"messageId":3,"text":"t"},{"messageId":7},{"messageId":10}])") << true
        << "1,3,5,7,9,10"
        << "t";
    // An id given as text, an absent id, a bare number and a null are each skipped, while the
    // usable message in the same list is still taken.
    QTest::newRow("messages without a number id are left out")
        << QByteArray("[]")
        << QByteArray(R"([{"messageId":"7"},{"text":"no id"},{"messageId":3,"text":"k"},5,null])") << true
        << "3"
        << "k";
    // An object where a list is expected changes nothing: message 4 is not taken and the held
    // message 3 keeps its text.
    QTest::newRow("not a list") << QByteArray(R"([{"messageId":3,"text":"h"}])")
                                << QByteArray(R"({"messageId":4})") << true << "3"
                                << "h";
}

// Goes through the public merge calls only, so the held messages are themselves put in with
// mergeNewest().
void ConversationTest::mergeOrdersAndReplaces()
{
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, fetched);
    QFETCH(bool, newest);
    QFETCH(QString, ids);
    QFETCH(QString, textOf3);
    ChatMessages model;
    model.mergeNewest(Json::parse(held.toStdString()));
    if (newest)
        model.mergeNewest(Json::parse(fetched.toStdString()));
    else
        model.mergeOlder(Json::parse(fetched.toStdString()));
    QStringList got;
    for (const auto &m : model.rows())
        got.append(QString::number(m.id));
    QCOMPARE(got.join(u','), ids);
    // This loop checks nothing when no row has id 3; the comparison of the ids above is what makes
    // sure the row exists.
    for (const auto &m : model.rows()) {
        if (m.id == 3)
            QCOMPARE(jsonTextOr(jsonMember(m.record, "text")), textOf3);
    }
}

// Views keep their scroll position and delegates only if the model reports small changes. The
// spies therefore count which rows were inserted and changed, and require that none is removed and
// the model is never reset.
void ConversationTest::mergeChangesRowsInPlace()
{
    ChatMessages model;
    // 200 messages, with id 100 in row 0, so the row of a message is its id minus 100 until
    // something goes in above.
    model.mergeNewest(idsPage(100, 299));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // A refresh: the same page with one message edited and two new ones.
    Json page = idsPage(102, 301);
    // Index 10 of a page that starts at 102 is message 112, which sits in row 12 of the model.
    // That is the one row expected in dataChanged.
    page[10]["text"] = "ویرایش شد";
    model.mergeNewest(page);
    QCOMPARE(inserted.size(), 1);
    // rowsInserted carries the parent, the first row and the last row. Messages 300 and 301 follow
    // the 200 held ones, so they arrive together as rows 200 to 201 in a single signal.
    QCOMPARE(inserted[0][1].toInt(), 200);
    QCOMPARE(inserted[0][2].toInt(), 201);
    QCOMPARE(changed.size(), 1);
    // The page overlaps 198 held messages, but only the edited one differs, so the unchanged ones
    // must not be announced.
    QCOMPARE(changed[0][0].toModelIndex().row(), 12);
    QCOMPARE(model.entry(model.rows()[12]).value(QStringLiteral("text")).toString(),
             QStringLiteral("ویرایش شد"));

    // An older page goes in above, at once.
    model.mergeOlder(idsPage(50, 100));
    // The older page holds 51 messages, and its last one, 100, is held already. The other 50 go in
    // as rows 0 to 49 in one signal.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted[1][1].toInt(), 0);
    QCOMPARE(inserted[1][2].toInt(), 49);
    // 200 at first, 2 from the refresh and 50 from the older page.
    QCOMPARE(model.count(), 252);
    QCOMPARE(model.firstId(), 50.0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(reset.size(), 0);

    // The same page again changes nothing.
    inserted.clear();
    changed.clear();
    model.mergeNewest(page);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(changed.size(), 0);
}

// A class conversation is addressed by its id, a direct one by the type and the id of the
// recipient together.
void ConversationTest::paths()
{
    QCOMPARE(classPage(7)->path(), QStringLiteral("/api/chat/classes/7/messages"));
    QCOMPARE(directPage()->path(), QStringLiteral("/api/chat/direct/teacher/201/messages"));
    ChatConversationPage odd;
    // The type becomes one segment of the path. Its slashes and question mark have to be
    // percent-encoded, or the value could lead to another endpoint or start a query; dots stay as
    // they are.
    odd.setRecipientType(QStringLiteral("../portal/x?y"));
    odd.setRecipientId(3);
    QCOMPARE(odd.path(), QStringLiteral("/api/chat/direct/..%2Fportal%2Fx%3Fy/3/messages"));
}

// Whether older messages are offered depends on the first page being full, and the full size
// differs: 200 messages for a class, 300 for a direct conversation. Each limit is tried at its
// exact value and one below it.
void ConversationTest::firstLoadAndPageSize_data()
{
    QTest::addColumn<bool>("classConversation");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasOlder");
    QTest::newRow("class 200") << true << 200 << true;
    QTest::newRow("class 199") << true << 199 << false;
    QTest::newRow("direct 300") << false << 300 << true;
    QTest::newRow("direct 299") << false << 299 << false;
    QTest::newRow("class empty") << true << 0 << false;
}

// Follows one conversation from start() through its first answer to a later refresh. It checks the
// count, the offer of older messages, the jump to the end and the read mark.
void ConversationTest::firstLoadAndPageSize()
{
    QFETCH(bool, classConversation);
    QFETCH(int, count);
    QFETCH(bool, hasOlder);
    TestEnv env;
    env.signIn();
    Conversation server;
    // The ids start at 1000 so that the refresh further down, which starts at 5000, shares none of
    // them.
    server.newest = count > 0 ? idsPage(1000, 1000 + count - 1) : Json::array();
    server.serve(env.server);
    auto page = classConversation ? classPage() : directPage();
    // Attached before start(), because the request to go to the end comes with the first answer.
    // An empty conversation has no end to go to and must not ask for it.
    QSignalSpy toEnd(page->timeline(), &ConversationTimeline::positionAtEndRequested);
    page->start();
    // True as soon as start() returns, before any answer can have come, so the page can show its
    // loading state from the first frame.
    QVERIFY(page->timeline()->initialLoading());
    QTRY_VERIFY(!page->timeline()->refreshing());
    QCOMPARE(page->timeline()->initialLoading(), false);
    QCOMPARE(page->timeline()->messages()->count(), count);
    QCOMPARE(page->timeline()->hasOlder(), hasOlder);
    QCOMPARE(toEnd.size(), count > 0 ? 1 : 0);
    // A direct conversation sends no read mark, while a class conversation sends one for its first
    // load, even when that load is empty.
    QCOMPARE(countRequests(env.server, "POST", "/read"), classConversation ? 1 : 0);

    // A later refresh that brings a full page does not change the offer of older messages.
    server.newest = idsPage(5000, 5000 + 300);
    // The conversation refreshes every eight seconds of the test clock, so this sets off one
    // refresh without real waiting. It brings 301 new messages, hence count + 301 below.
    env.clock.advance(seconds(8));
    QTRY_COMPARE(page->timeline()->messages()->count(), count + 301);
    // Only a load into an empty list decides it afresh.
    QCOMPARE(page->timeline()->hasOlder(), count > 0 ? hasOlder : true);
}

// Walks back through two older pages with a failed attempt between them. Each request must go on
// from the oldest held message.
void ConversationTest::olderPages()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(301, 500);
    QList<qint64> asked;
    // 301 is answered with the 200 messages 101 to 300, a full page. The next request, for 101,
    // gets the 51 messages 50 to 100.
    server.older = [&asked](qint64 before) {
        asked.append(before);
        return before == 301 ? idsPage(101, 300) : idsPage(50, before - 1);
    };
    server.serve(env.server);
    auto page = classPage();
    page->start();
    QTRY_VERIFY(page->timeline()->hasOlder());
    QTRY_VERIFY(!page->timeline()->refreshing());
    // The oldest held message is 301, so that is the id asked for, and 200 + 200 messages are held
    // afterwards.
    runTask(page->timeline()->older());
    QCOMPARE(asked, QList<qint64>{301});
    QCOMPARE(page->timeline()->messages()->count(), 400);
    QVERIFY(page->timeline()->hasOlder());
    // A failure is a toast; the messages, the button and the place to go on from stay as they were.
    server.messagesStatus = 500;
    runTask(page->timeline()->older());
    QTRY_COMPARE(ToastHost::instance().text(), QStringLiteral("انجام درخواست ممکن نشد."));
    QCOMPARE(page->timeline()->messages()->count(), 400);
    QCOMPARE(page->timeline()->messages()->firstId(), 101.0);
    QVERIFY(page->timeline()->hasOlder());
    QVERIFY(!page->timeline()->loadingOlder());
    server.messagesStatus = 200;
    // Asks from 101 again and succeeds, so the failed attempt moved nothing on: "asked" has two
    // entries, and 400 + 51 gives 451 messages.
    runTask(page->timeline()->older());
    QCOMPARE(asked, (QList<qint64>{301, 101}));
    QCOMPARE(page->timeline()->messages()->firstId(), 50.0);
    QCOMPARE(page->timeline()->messages()->count(), 451);
    // A page with fewer than 200 hides the button.
    QVERIFY(!page->timeline()->hasOlder());
    QVERIFY(!page->timeline()->loadingOlder());
}

// A new message scrolls the view along only for a reader who is near the end. The limit of 120 is
// exclusive, so 119 scrolls and 120 does not. A distance of -1 stands for no known position and
// must not pass as smaller than 120.
void ConversationTest::nearEndRule_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("newMessage");
    QTest::addColumn<int>("scrolls");
    QTest::newRow("at the end") << 0.0 << true << 1;
    QTest::newRow("119 from the end") << 119.0 << true << 1;
    QTest::newRow("120 from the end") << 120.0 << true << 0;
    QTest::newRow("far up") << 2000.0 << true << 0;
    QTest::newRow("no scroll position") << -1.0 << true << 0;
    QTest::newRow("nothing new") << 0.0 << false << 0;
}

// The distance is set after the first load, so the scroll that is counted can come only from the
// refresh that follows.
void ConversationTest::nearEndRule()
{
    QFETCH(double, distance);
    QFETCH(bool, newMessage);
    QFETCH(int, scrolls);
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 20);
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_COMPARE(page->timeline()->messages()->count(), 20);
    QTRY_VERIFY(!page->timeline()->refreshing());
    page->timeline()->setDistanceToEnd(distance);
    // Created after the first load has finished, so nothing that load asked for is counted.
    QSignalSpy toEnd(page->timeline(), &ConversationTimeline::scrollToEndRequested);
    // The page 2 to 21 has one id the model lacks, 21. Without this line the same 20 messages come
    // again, which is not news and must not scroll.
    if (newMessage)
        server.newest = idsPage(2, 21);
    runTask(page->timeline()->load(true));
    QCOMPARE(toEnd.size(), scrolls);
}

// A slow server never gets a pile of refreshes: a tick while the last one is out is skipped.
void ConversationTest::refreshTickWhileOneIsOutIsSkipped()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 3);
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_COMPARE(page->timeline()->messages()->count(), 3);
    QTRY_VERIFY(!page->timeline()->refreshing());
    // A base taken while no load is out. The tests further down count from it and do not depend on
    // how many requests start() made.
    const int before = countRequests(env.server, "GET", "/messages");
    // A second and a half of real time leaves room for two more ticks while the answer to the
    // first is still on its way.
    server.newestDelayMs = 1500;
    env.clock.advance(seconds(8));
    QTRY_COMPARE(countRequests(env.server, "GET", "/messages"), before + 1);
    env.clock.advance(seconds(8));
    env.clock.advance(seconds(8));
    // Checking that something does not happen needs a real pause: an extra request would need a
    // moment to reach the server.
    QTest::qWait(100);
    QCOMPARE(countRequests(env.server, "GET", "/messages"), before + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!page->timeline()->refreshing(), 5000);
    server.newestDelayMs = 0;
    // The skipped ticks are not made up for later. The next tick after the answer sends one
    // request, which makes two in all.
    env.clock.advance(seconds(8));
    QTRY_COMPARE(countRequests(env.server, "GET", "/messages"), before + 2);
}

// Minimised, or covered by the update gate, the conversation keeps refreshing but marks nothing
// read; once seen again, it does.
void ConversationTest::readMarksWaitWhileNobodyLooks()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 3);
    server.serve(env.server);
    auto page = classPage();
    // Presence is shared by the whole process, and a failed check leaves the function early. The
    // guard puts both switches back on each way out, so later tests do not run with a hidden
    // window.
    const auto restore = qScopeGuard([] {
        Presence::instance().setWindowShown(true);
        Presence::instance().setGateBlocking(false);
    });
    page->start();
    QTRY_COMPARE(countRequests(env.server, "POST", "/read"), 1);
    // One round with the window hidden and one with the update gate up. Either is enough to hold
    // the read mark back.
    for (const bool gate : {false, true}) {
        // A tick while a load is still out is skipped: each round starts with none out.
        QTRY_VERIFY(!page->timeline()->refreshing());
        if (gate)
            Presence::instance().setGateBlocking(true);
        else
            Presence::instance().setWindowShown(false);
        const int reads = countRequests(env.server, "POST", "/read");
        const int pages = countRequests(env.server, "GET", "/messages");
        // One more message than before in each round, 4 and then 5, so there is something unread
        // to mark once the window is seen again.
        server.newest = idsPage(1, 4 + (gate ? 1 : 0));
        env.clock.advance(seconds(8));
        QTRY_COMPARE(countRequests(env.server, "GET", "/messages"), pages + 1);
        QTRY_VERIFY(!page->timeline()->refreshing());
        // The refresh is over, but a read mark sent by mistake might still be travelling, so a
        // short real wait comes before the comparison.
        QTest::qWait(50);
        QCOMPARE(countRequests(env.server, "POST", "/read"), reads);
        if (gate)
            Presence::instance().setGateBlocking(false);
        else
            Presence::instance().setWindowShown(true);
        // Becoming visible sends the mark by itself; the clock is not advanced here.
        QTRY_COMPARE(countRequests(env.server, "POST", "/read"), reads + 1);
    }
}

// A direct conversation the student looks at is followed for desktop notifications, known up to
// its newest message; what comes while the window is away stays news.
void ConversationTest::directConversationsSeenAreFollowed()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 3);
    server.serve(env.server);
    const auto restore = qScopeGuard([] { Presence::instance().setWindowShown(true); });
    // Gives the last known message id of the followed teacher 201, or nothing while that
    // conversation is not the first one followed. Being optional, it tells "not followed yet" from
    // a last id, so it can be polled right after start().
    auto lastKnown = []() -> std::optional<qint64> {
        const auto followed = ActivityWatch::instance().followed();
        if (followed.isEmpty() || followed.front().type != u"teacher" || followed.front().id != 201)
            return std::nullopt;
        return followed.front().last;
    };
    auto page = directPage();
    page->start();
    QTRY_COMPARE(lastKnown(), std::optional<qint64>(3));
    QCOMPARE(ActivityWatch::instance().followed().front().name, QStringLiteral("استاد"));

    // With the window away the refresh still fetches messages 4 and 5, but the last known id has
    // to stay 3. If it moved, the new messages would not be announced.
    Presence::instance().setWindowShown(false);
    server.newest = idsPage(1, 5);
    const int pages = countRequests(env.server, "GET", "/messages");
    env.clock.advance(seconds(8));
    QTRY_COMPARE(countRequests(env.server, "GET", "/messages"), pages + 1);
    QTRY_VERIFY(!page->timeline()->refreshing());
    QCOMPARE(lastKnown(), std::optional<qint64>(3));

    // The window alone is not relied on here: the next refresh after it is back brings the last
    // known id up to 5.
    Presence::instance().setWindowShown(true);
    env.clock.advance(seconds(8));
    QTRY_COMPARE(lastKnown(), std::optional<qint64>(5));

    // A class conversation has its unread count instead.
    auto other = classPage();
    other->start();
    // The read mark shows that the class conversation has loaded, so the size check below does not
    // pass merely because it came too early.
    QTRY_COMPARE(countRequests(env.server, "POST", "/read"), 1);
    QCOMPARE(ActivityWatch::instance().followed().size(), 1);
    // Every exchange ends before the pages go (an exchange cut off by its page's end is another test's).
    QTRY_VERIFY(!other->timeline()->refreshing() && !page->timeline()->refreshing());
    QTest::qWait(200);
}

// Sets a refresh nobody asked for against a load the student started. Both leave loadFailed() set,
// but only the second may show a toast.
void ConversationTest::refreshFailuresAreSilent()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 3);
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_COMPARE(page->timeline()->messages()->count(), 3);
    QTRY_VERIFY(!page->timeline()->refreshing());

    server.messagesStatus = 500;
    env.clock.advance(seconds(8));
    QTRY_VERIFY(page->timeline()->loadFailed());
    // Messages are held, so the failure must not replace them with the centred retry.
    QVERIFY(!page->timeline()->loadFailedEmpty());
    QCOMPARE(page->timeline()->messages()->count(), 3);
    QVERIFY(!ToastHost::instance().shown());

    server.messagesStatus = 200;
    // One good refresh is enough to take the failed state back.
    env.clock.advance(seconds(8));
    QTRY_VERIFY(!page->timeline()->loadFailed());

    // A load the student asked for shows its failure.
    server.messagesStatus = 503;
    QTRY_VERIFY(!page->timeline()->refreshing());
    // The argument tells a silent refresh (true) from a load the student waits for (false). With
    // false the same kind of failure is put into a toast.
    runTask(page->timeline()->load(false));
    QCOMPARE(ToastHost::instance().text(), ChatApi::requestMessage);

    // With nothing held (nor kept from before), the failure offers the centred retry.
    OfflineStore::removeAccount(OfflineStore::accountFolder());
    auto empty = directPage();
    empty->start();
    QTRY_VERIFY(empty->timeline()->loadFailedEmpty());
    QVERIFY(!empty->timeline()->initialLoading());
}

// The messages arrive, but marking them read fails. They stay on screen, and the load as a whole
// still counts as failed and says so.
void ConversationTest::readMarkingFailureFailsTheLoad()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 4);
    server.readStatus = 500;
    server.serve(env.server);
    auto page = classPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());
    QCOMPARE(page->timeline()->messages()->count(), 4);
    QVERIFY(page->timeline()->loadFailed());
    QCOMPARE(ToastHost::instance().text(), ChatApi::requestMessage);
}

// At most one load runs at a time. The calls made during the first one are dropped and not queued,
// so the server sees a single request.
void ConversationTest::overlappingLoadsAreDropped()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    auto page = directPage();
    page->start();
    // Loading begins inside start(), so the two calls below are sure to meet a running load.
    QVERIFY(page->timeline()->refreshing());
    // Ticks and reloads while the first load runs are dropped.
    page->timeline()->reload();
    page->timeline()->load(true);
    QTRY_VERIFY(!page->timeline()->refreshing());
    QCOMPARE(countRequests(env.server, "GET", "/messages"), 1);
    // Shows that dropping the calls did not block later refreshes.
    env.clock.advance(seconds(8));
    QTRY_COMPARE(countRequests(env.server, "GET", "/messages"), 2);
}

// Follows one text from the field to the server and back into the list, including the states the
// composer shows on the way.
void ConversationTest::sendingText()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    auto page = classPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());

    // Only white space sends nothing.
    page->composer()->setText(QStringLiteral("  \n\t "));
    runTask(page->composer()->send());
    QCOMPARE(countRequests(env.server, "POST", "/messages"), 0);

    page->composer()->setText(QStringLiteral("  سلام استاد\n"));
    // The server already has the new message before the send starts, so the load that follows the
    // send finds it and the count becomes 3.
    server.newest = idsPage(1, 3);
    QSignalSpy toEnd(page->timeline(), &ConversationTimeline::scrollToEndRequested);
    // The task is kept and not run to its end at once, so the state in between can be checked: the
    // send is out, the field is closed and the progress text is set.
    auto sending = page->composer()->send();
    QVERIFY(page->composer()->sending());
    QVERIFY(!page->composer()->enabled());
    QCOMPARE(page->composer()->progressText(), QStringLiteral("در حال ارسال پیام…"));
    runTask(std::move(sending));
    QCOMPARE(page->composer()->text(), QString());
    QVERIFY(!page->composer()->sending());
    QCOMPARE(page->timeline()->messages()->count(), 3);
    QVERIFY(toEnd.size() >= 1);
    // A copy of the list, so that the iterator and the end it is compared with belong to one
    // container that does not change.
    const auto posts = env.server.requests();
    const auto it = std::find_if(posts.cbegin(), posts.cend(), [](const auto &r) {
        return r.method == "POST" && r.path.endsWith("/messages");
    });
    QVERIFY(it != posts.cend());
    // Both sides are compared as JSON, so spacing does not matter. The white space around the text
    // is gone, and a further key in the body would fail the check.
    QCOMPARE(Json::parse(it->body.toStdString()), (Json{{"text", "سلام استاد"}}));
}

// A failed send must not cost the student anything typed or attached. The toast carries the
// message from the server's own answer.
void ConversationTest::sendFailureKeepsEverything()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());
    server.sendStatus = 500;
    page->composer()->setText(QStringLiteral("متن مهم"));
    runTask(page->composer()->send());
    QCOMPARE(ToastHost::instance().text(), QStringLiteral("ارسال نشد"));
    QCOMPARE(page->composer()->text(), QStringLiteral("متن مهم"));
    QVERIFY(!page->composer()->sending());

    // A pending attachment stays as well.
    page->composer()->setPending(QByteArray("%PDF-1.4"), QStringLiteral("a.pdf"));
    runTask(page->composer()->send());
    QVERIFY(page->composer()->attachmentPending());
    QCOMPARE(page->composer()->text(), QStringLiteral("متن مهم"));
}

// A send started while the first load is out still has to go through, clear the field and ask for
// the end of the list, instead of being dropped as a second load would be.
void ConversationTest::sendingWhileRefreshing()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QVERIFY(page->timeline()->refreshing());
    page->composer()->setText(QStringLiteral("زود"));
    QSignalSpy toEnd(page->timeline(), &ConversationTimeline::scrollToEndRequested);
    runTask(page->composer()->send());
    QCOMPARE(page->composer()->text(), QString());
    QVERIFY(toEnd.size() >= 1);
}

// The share sent is shown as a rounded percentage: 0.125 is 12.5 and becomes 13, and 0.996 becomes
// 100. An unknown progress of -1 counts as 0. At exactly 1.0 the wording changes, because the
// bytes are out but the server has not answered yet.
void ConversationTest::uploadProgressTexts_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown") << -1.0 << "در حال ارسال فایل ۰٪";
    QTest::newRow("a third") << 1.0 / 3 << "در حال ارسال فایل ۳۳٪";
    QTest::newRow("half a percent rounds up") << 0.125 << "در حال ارسال فایل ۱۳٪";
    QTest::newRow("almost all") << 0.996 << "در حال ارسال فایل ۱۰۰٪";
    QTest::newRow("all sent") << 1.0 << "در حال ثبت فایل…";
}

// Rows below 1.0 check the number formatting alone. Only the row for 1.0 makes an upload, since
// that is where the change of wording can be seen.
void ConversationTest::uploadProgressTexts()
{
    QFETCH(double, progress);
    QFETCH(QString, text);
    if (progress < 1.0)
        QCOMPARE(QStringLiteral("در حال ارسال فایل ") + ConversationComposer::percentText(progress) +
                     QStringLiteral("٪"),
                 text);
    // Through a real upload: the texts follow the reports, and the last one is "registering".
    if (progress != 1.0)
        return;
    TestEnv env;
    env.signIn();
    Conversation server;
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());
    // Two mebibytes give the upload a body large enough to be under way for a while.
    page->composer()->setPending(QByteArray(2 * 1024 * 1024, 'x'), QStringLiteral("big.zip"));
    QStringList seen;
    // The page as context ends the connection together with the page. Changes after the send has
    // ended are left out, so the list holds just the texts shown during it.
    connect(page->composer(), &ConversationComposer::progressTextChanged, page.get(), [&] {
        if (page->composer()->sending())
            seen.append(page->composer()->progressText());
    });
    runTask(page->composer()->send());
    QVERIFY(!page->composer()->attachmentPending());
    // How many reports come in between is up to the network. The check asks only that the final
    // text was seen and that the first one was an upload percentage.
    QVERIFY2(seen.contains(text), qPrintable(seen.join(u'|')));
    QVERIFY(seen.constFirst().startsWith(QStringLiteral("در حال ارسال فایل ")));
}

// Destroys the page while an upload waits for an answer that never comes. The cut-off exchange
// must not report a failure about a page that is gone.
void ConversationTest::closingMidSendLeavesNoToast()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.silentSend = true;
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());
    page->composer()->setPending(QByteArray(64 * 1024, 'x'), QStringLiteral("a.pdf"));
    page->composer()->send();
    // Waiting until the server has the request makes sure the page is closed in the middle of the
    // exchange and not before it began.
    QTRY_COMPARE(countRequests(env.server, "POST", "/attachment"), 1);
    page.reset();
    // Gives a late failure real time to show itself before the absence of a toast is checked.
    QTest::qWait(200);
    QVERIFY(!ToastHost::instance().shown());
}

// A 401 on a send ends the session: the student is told, the expiry hook runs exactly once, and
// the unsent text stays in the field.
void ConversationTest::unauthorisedSignsOut()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());
    server.sendStatus = 401;
    page->composer()->setText(QStringLiteral("سلام"));
    runTask(page->composer()->send());
    QCOMPARE(ToastHost::instance().text(), ChatApi::sessionMessage);
    QCOMPARE(env.expiredHookRuns, 1);
    QCOMPARE(page->composer()->text(), QStringLiteral("سلام"));
}

// The member list is extra information, so it is fetched once for each page and its failure stays
// quiet. The first half counts requests over several refreshes, the second lets the endpoint fail.
void ConversationTest::membersLoadOnceAndFailSilently()
{
    TestEnv env;
    env.signIn();
    env.server.setHandler([](const RecordingServer::Request &r) {
        // The second member has a null name, which has to come out as an empty text while the
        // entry itself is kept.
        if (r.path.endsWith("/members"))
            return Reply::json(200, R"({"items":[{"name":"مریم احمدی","role":"استاد"},{"name":null}]})");
        return Reply::json(200, R"({"items":[]})");
    });
    auto page = classPage();
    page->start();
    QTRY_COMPARE(page->members().size(), 2);
    QCOMPARE(page->members()[0].toMap().value(QStringLiteral("role")).toString(), QStringLiteral("استاد"));
    QCOMPARE(page->members()[1].toMap().value(QStringLiteral("name")).toString(), QString());
    // Starting at 2 because start() made the first request for messages. Each round waits for the
    // last load to finish, as a tick during a load would be skipped.
    for (int tick = 2; tick <= 3; ++tick) {
        QTRY_VERIFY(!page->timeline()->refreshing());
        env.clock.advance(seconds(8));
        QTRY_COMPARE(countRequests(env.server, "GET", "/messages"), tick);
    }
    QCOMPARE(countRequests(env.server, "GET", "/members"), 1);

    // A second environment with its own server, so the counts of the first half do not mix with
    // these.
    TestEnv failing;
    failing.signIn();
    failing.server.setHandler([](const RecordingServer::Request &r) {
        return r.path.endsWith("/members") ? Reply::json(500, "{}") : Reply::json(200, R"({"items":[]})");
    });
    auto other = classPage();
    other->start();
    QTRY_COMPARE(countRequests(failing.server, "GET", "/members"), 1);
    QTRY_VERIFY(!other->timeline()->refreshing());
    QTest::qWait(50);
    QVERIFY(other->members().isEmpty());
    QVERIFY(!ToastHost::instance().shown());
}

// The timeline, the composer, the recorder and the page each have their own signals. The logs show
// that a change in one part does not make the bindings of the others run again.
void ConversationTest::eachPartNotifiesOnlyWhatChanged()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 3);
    server.serve(env.server);
    auto page = directPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing() && page->timeline()->messages()->count() == 3);
    // Attached only after the first load has settled, so the logs start empty and hold nothing
    // from starting up.
    SignalLog timeline(page->timeline());
    SignalLog composer(page->composer());
    SignalLog recorder(page->recorder());
    SignalLog screen(page.get());

    // The 8-second refresh brings a message: the text field and the buttons hear nothing of it.
    server.newest = idsPage(1, 4);
    // Both changes of the refreshing state, on and off, are expected to show as the one name in
    // the log.
    runTask(page->timeline()->load(true));
    QCOMPARE(page->timeline()->messages()->count(), 4);
    QCOMPARE(timeline.emitted(), QStringList{QStringLiteral("refreshingChanged")});
    QCOMPARE(composer.emitted(), QStringList());
    QCOMPARE(recorder.emitted(), QStringList());
    QCOMPARE(screen.emitted(), QStringList());

    // Typing changes the text alone.
    timeline.clear();
    page->composer()->setText(QStringLiteral("سلام"));
    QCOMPARE(composer.emitted(), QStringList{QStringLiteral("textChanged")});
    QCOMPARE(timeline.emitted(), QStringList());
    QCOMPARE(recorder.emitted(), QStringList());

    // An attachment closes the text field and the microphone, and leaves sending open.
    composer.clear();
    // enabledChanged comes from the composer and from the recorder, each for its own part, while
    // the timeline stays out of it.
    page->composer()->setPending(QByteArray("%PDF"), QStringLiteral("a.pdf"));
    QCOMPARE(composer.emitted(),
             (QStringList{QStringLiteral("pendingChanged"), QStringLiteral("enabledChanged")}));
    QCOMPARE(recorder.emitted(), QStringList{QStringLiteral("enabledChanged")});
    QVERIFY(!page->recorder()->enabled());
    QVERIFY(page->composer()->sendEnabled());
    QCOMPARE(timeline.emitted(), QStringList());
}

// Each row is a class record as the server might send it. "title" is the name in the list and
// "conversationTitle" the heading of the opened page; they have different fallbacks when the name
// is absent.
void ConversationTest::classRows_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("conversationTitle");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("unread");
    QTest::addColumn<bool>("openable");
    QTest::newRow("full") << QByteArray(
                                 R"({"classId":5,"className":"پایتون","lastMessage":"سلام","unreadCount":3})")
                          << "پایتون"
                          << "پایتون"
                          << "سلام"
                          << "۳" << true;
    // A count of zero gives an empty badge text, not a zero, and an absent last message gives the
    // line saying nothing has been posted yet.
    QTest::newRow("zero unread") << QByteArray(R"({"classId":5,"className":"x","unreadCount":0})") << "x"
                                 << "x"
                                 << "هنوز پیامی ثبت نشده"
                                 << "" << true;
    QTest::newRow("null unread and no name") << QByteArray(R"({"classId":5,"unreadCount":null})") << "کلاس"
                                             << "گفت‌وگو"
                                             << "هنوز پیامی ثبت نشده"
                                             << "" << true;
    // A count that comes as text is not converted; it is treated like no count at all.
    QTest::newRow("unread as text") << QByteArray(R"({"classId":5,"className":"x","unreadCount":"4"})") << "x"
                                    << "x"
                                    << "هنوز پیامی ثبت نشده"
                                    << "" << true;
    // Without an id there is no conversation to address, so the row is still shown but cannot be
    // opened.
    QTest::newRow("no class id") << QByteArray(R"({"className":"بی‌شناسه","lastMessage":"m"})")
                                 << "بی‌شناسه"
                                 << "بی‌شناسه"
                                 << "m"
                                 << "" << false;
}

// rowOf() needs only the record, so these rows run without a server or a signed-in student.
void ConversationTest::classRows()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, title);
    QFETCH(QString, conversationTitle);
    QFETCH(QString, subtitle);
    QFETCH(QString, unread);
    QFETCH(bool, openable);
    const QVariantMap row = ChatsPage::rowOf(Json::parse(record.toStdString()));
    QCOMPARE(row.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(row.value(QStringLiteral("conversationTitle")).toString(), conversationTitle);
    QCOMPARE(row.value(QStringLiteral("subtitle")).toString(), subtitle);
    QCOMPARE(row.value(QStringLiteral("unread")).toString(), unread);
    QCOMPARE(row.value(QStringLiteral("openable")).toBool(), openable);
}

// The same idea for people. An "id" of -1 in this table is not a value rowOf() returns; it marks
// the row that must not be openable.
void ConversationTest::recipientRows_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("conversationTitle");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<qint64>("id");
    QTest::newRow("full")
        << QByteArray(R"({"recipientType":"teacher","recipientId":201,"name":"مریم","role":"استاد"})")
        << "مریم"
        << "مریم"
        << "استاد" << qint64(201);
    // An absent role leaves the second line empty, with no fallback, unlike the name, which has
    // one for the list and another for the conversation.
    QTest::newRow("no name, no role") << QByteArray(R"({"recipientType":"staff","recipientId":1})") << "کاربر"
                                      << "گفتگو"
                                      << "" << qint64(1);
    // JSON makes no firm difference between 12.0 and 12, so a whole number written with a fraction
    // has to work as an id.
    QTest::newRow("id 12.0") << QByteArray(R"({"recipientType":"teacher","recipientId":12.0,"name":"n"})")
                             << "n"
                             << "n"
                             << "" << qint64(12);
    QTest::newRow("no id") << QByteArray(R"({"recipientType":"teacher","name":"n"})") << "n"
                           << "n"
                           << "" << qint64(-1);
}

void ConversationTest::recipientRows()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, title);
    QFETCH(QString, conversationTitle);
    QFETCH(QString, subtitle);
    QFETCH(qint64, id);
    const QVariantMap row = DirectChatsPage::rowOf(Json::parse(record.toStdString()));
    QCOMPARE(row.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(row.value(QStringLiteral("conversationTitle")).toString(), conversationTitle);
    QCOMPARE(row.value(QStringLiteral("subtitle")).toString(), subtitle);
    QCOMPARE(row.value(QStringLiteral("openable")).toBool(), id >= 0);
    // The id is compared only where one was sent, since the last row makes no promise about that
    // value.
    if (id >= 0)
        QCOMPARE(row.value(QStringLiteral("recipientId")).toLongLong(), id);
}

// Reading a conversation changes its unread count, so the list is loaded again on return, but only
// if a row had been opened.
void ConversationTest::returningFromAConversationReloads()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/chat/classes",
                     Reply::json(200, R"({"items":[{"classId":5,"className":"پایتون","unreadCount":2}]})"));
    ChatsPage page;
    QSignalSpy unread(&page, &ChatsPage::unreadChanged);
    page.start();
    QTRY_COMPARE(page.state(), Load::Ready);
    // Coming back without having opened anything changes nothing.
    page.returned();
    QCOMPARE(unread.size(), 0);
    // Remembers that a conversation was opened, which is what makes the next returned() act.
    page.open(0);
    page.returned();
    // The list stays while it is brought up to date.
    QCOMPARE(page.state(), Load::Ready);
    // The signal comes within returned() itself, before the new list has arrived, so the count on
    // the row changes at once.
    QCOMPARE(unread.size(), 1);
    // One request from start() and one from the second returned(). The first returned() sent none.
    QTRY_COMPARE(env.server.requestCount(), 2);
    QCOMPARE(page.state(), Load::Ready);
}

// A list that cannot be loaded shows its failed state and a toast as well, and a reload recovers
// from it.
void ConversationTest::recipientsFailureIsAToast()
{
    TestEnv env;
    env.signIn();
    // The body is no JSON, so the message has to come from the status 403 and not from the
    // answer's text.
    env.server.route("GET", "/api/chat/recipients", Reply::json(403, "<html/>"));
    DirectChatsPage page;
    page.start();
    QTRY_COMPARE(page.state(), Load::Failed);
    QCOMPARE(ToastHost::instance().text(), ChatApi::forbiddenMessage);
    env.server.route("GET", "/api/chat/recipients", Reply::json(200, R"({"items":[]})"));
    page.reload();
    // An empty list is a successful answer and is told apart from a failed one.
    QTRY_COMPARE(page.state(), Load::Ready);
    QVERIFY(page.rows().isEmpty());
}

namespace {
// As after a restart: the preferences are read again from their file.
void reopenPreferences(TestEnv &env)
{
    // Writes out what is still held in memory before the file is read again. Without it a recent
    // draft might not be in the file yet.
    AppPreferences::store().sync();
    AppPreferences::useFile(env.dir.filePath(QStringLiteral("prefs.ini")));
}
} // namespace

// Leaves a draft in two conversations and follows both through closing the page, a restart, a
// failed send and a good one.
void ConversationTest::draftsStayWithTheirConversation()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    {
        // The pages live in a block of their own, so both are destroyed before the drafts are
        // looked for. What comes back cannot come from a page still open.
        auto page = classPage(5);
        page->start();
        page->composer()->setText(QStringLiteral("سؤالم دربارهٔ جلسهٔ ۳"));
        auto other = directPage();
        other->start();
        other->composer()->setText(QStringLiteral("سلام استاد"));
        QTRY_VERIFY(!page->timeline()->refreshing() && !other->timeline()->refreshing());
    }
    // Back in the conversation, and after a restart: each has its own text again.
    for (int round = 0; round < 2; ++round) {
        auto page = classPage(5);
        page->start();
        // Checked right after start() without waiting, so the draft comes from this computer and
        // not from the server's answer.
        QCOMPARE(page->composer()->text(), QStringLiteral("سؤالم دربارهٔ جلسهٔ ۳"));
        auto other = directPage();
        other->start();
        QCOMPARE(other->composer()->text(), QStringLiteral("سلام استاد"));
        // A conversation that never had a draft must stay empty; it would show the text of class 5
        // if drafts were not kept by path.
        auto third = classPage(6);
        third->start();
        QCOMPARE(third->composer()->text(), QString());
        QTRY_VERIFY(!page->timeline()->refreshing() && !other->timeline()->refreshing() &&
                    !third->timeline()->refreshing());
        // At the end of the first round, so round 0 tests coming back to the conversation and
        // round 1 tests coming back after a restart.
        reopenPreferences(env);
    }
    // A sent message is no longer a draft; a failed one still is.
    {
        auto page = classPage(5);
        page->start();
        QTRY_VERIFY(!page->timeline()->refreshing());
        server.sendStatus = 500;
        // No text is typed here: what is sent is the draft that start() put back into the field.
        runTask(page->composer()->send());
        // Put back before the second send, so that one succeeds and its draft goes, while the
        // failed one above keeps its draft.
        server.sendStatus = 200;
        auto other = directPage();
        other->start();
        QTRY_VERIFY(!other->timeline()->refreshing());
        runTask(other->composer()->send());
        QCOMPARE(other->composer()->text(), QString());
    }
    reopenPreferences(env);
    auto page = classPage(5);
    page->start();
    QCOMPARE(page->composer()->text(), QStringLiteral("سؤالم دربارهٔ جلسهٔ ۳"));
    auto other = directPage();
    other->start();
    QCOMPARE(other->composer()->text(), QString());
    QTRY_VERIFY(!page->timeline()->refreshing() && !other->timeline()->refreshing());
}

// An attachment belongs to the draft like the text does. It survives a restart byte for byte, goes
// when the student removes it, and goes once it is sent.
void ConversationTest::draftAttachmentsComeBackUntilSent()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    // Some 300 KiB, so the comparison after the restart covers a file of ordinary size and not
    // just a few bytes.
    const QByteArray bytes = QByteArray("%PDF-1.4 ") + QByteArray(300 * 1024, 'x');
    {
        auto page = classPage(5);
        page->start();
        page->composer()->setPending(bytes, QStringLiteral("جزوه.pdf"));
        QTRY_VERIFY(!page->timeline()->refreshing());
    }
    reopenPreferences(env);
    {
        auto page = classPage(5);
        page->start();
        QVERIFY(page->composer()->attachmentPending());
        QCOMPARE(page->composer()->pendingName(), QStringLiteral("جزوه.pdf"));
        QCOMPARE(page->composer()->pendingBytes(), bytes);
        // Removing it removes it from the draft too.
        page->composer()->clearPending();
        QTRY_VERIFY(!page->timeline()->refreshing());
    }
    {
        auto page = classPage(5);
        page->start();
        QVERIFY(!page->composer()->attachmentPending());
        // Attached a second time, so that a file is on disk for the next step to delete.
        page->composer()->setPending(bytes, QStringLiteral("جزوه.pdf"));
        QTRY_VERIFY(!page->timeline()->refreshing());
    }
    // A kept attachment that went missing leaves the text of the draft, and no attachment.
    const QStringList kept = QDir(env.dir.filePath(QStringLiteral("data/drafts"))).entryList(QDir::Files);
    // A single file also shows that the copy removed by clearPending() did not stay behind.
    QCOMPARE(kept.size(), 1);
    QFile::remove(env.dir.filePath(QStringLiteral("data/drafts/")) + kept.first());
    // Stored without a page, under the path a page for class 5 uses. Both have to agree on that
    // path for the text to be found.
    ConversationDrafts::saveText(ChatConversationPage::classPath(5), QStringLiteral("متن"));
    {
        auto page = classPage(5);
        page->start();
        QVERIFY(!page->composer()->attachmentPending());
        QCOMPARE(page->composer()->text(), QStringLiteral("متن"));
        // Emptied so that the attachment is sent alone and no text is left that could keep a
        // draft.
        page->composer()->setText(QString());
        page->composer()->setPending(bytes, QStringLiteral("جزوه.pdf"));
        runTask(page->composer()->send());
        QVERIFY(!page->composer()->attachmentPending());
    }
    QCOMPARE(countRequests(env.server, "POST", "/attachment"), 1);
    // The sent file is gone from the disk as well, not just from the composer.
    QVERIFY(QDir(env.dir.filePath(QStringLiteral("data/drafts"))).isEmpty());
    auto page = classPage(5);
    page->start();
    QVERIFY(!page->composer()->attachmentPending());
    QTRY_VERIFY(!page->timeline()->refreshing());
}

// Drafts are private to one student on one portal. They are invisible under another student id or
// another server address, and signing out deletes them.
void ConversationTest::draftsGoAtSignOut()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    {
        auto page = directPage();
        page->start();
        page->composer()->setPending(QByteArray("RIFF...."), QStringLiteral("voice.wav"));
        auto other = classPage(5);
        other->start();
        other->composer()->setText(QStringLiteral("نیمه‌کاره"));
        QTRY_VERIFY(!page->timeline()->refreshing() && !other->timeline()->refreshing());
    }
    // Another student, or another portal, on this computer never finds them.
    const QVariant student = AppPreferences::store().value(Session::studentIdKey);
    AppPreferences::store().setValue(Session::studentIdKey, student.toLongLong() + 1);
    QCOMPARE(ConversationDrafts::load(ChatConversationPage::classPath(5)).text, QString());
    AppPreferences::store().setValue(Session::studentIdKey, student);
    const QString origin = AppConfig::apiBaseUrl();
    AppConfig::setApiBaseUrl(QStringLiteral("https://other.example"));
    // Asks for the direct conversation's attachment, so the text is tried against another student
    // and the file against another portal.
    QVERIFY(
        !ConversationDrafts::load(ChatConversationPage::directPath(QStringLiteral("teacher"), 201)).bytes);
    AppConfig::setApiBaseUrl(origin);
    QCOMPARE(ConversationDrafts::load(ChatConversationPage::classPath(5)).text,
             QStringLiteral("نیمه‌کاره"));
    // The preferences that hold them are the owner's alone.
    AppPreferences::store().sync();
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Read and write for the group and for others must both be off, because the text of a draft
    // stands in this file.
    QCOMPARE(QFile::permissions(AppPreferences::store().fileName()) & others, QFileDevice::Permissions());

    // Signing out has to remove the files and the keys alike. A key left behind would name a
    // conversation, and a file left behind would keep its contents.
    runTask(Session::clear());
    QVERIFY(QDir(env.dir.filePath(QStringLiteral("data/drafts"))).isEmpty());
    for (const QString &key : AppPreferences::store().allKeys())
        QVERIFY2(!key.startsWith(QStringLiteral("drafts")), qPrintable(key));
    // The same student signs in again, so an empty composer now means the drafts are gone, not
    // that they belong to someone else.
    env.signIn();
    auto page = directPage();
    page->start();
    QVERIFY(!page->composer()->attachmentPending());
    auto other = classPage(5);
    other->start();
    QCOMPARE(other->composer()->text(), QString());
    QTRY_VERIFY(!page->timeline()->refreshing() && !other->timeline()->refreshing());
}

// The rows of both lists show a short form of a draft, read when the list loads and again on
// return.
void ConversationTest::rowsSayWhereADraftIsLeft()
{
    TestEnv env;
    env.signIn();
    env.server.route(
        "GET", "/api/chat/classes",
        Reply::json(200,
                    R"({"items":[{"classId":5,"className":"پایتون"},{"classId":6,"className":"شبکه"}]})"));
    // Two people share the id 201 and differ in type alone, so a draft kept by id without the type
    // would show on both rows.
    env.server.route(
        "GET", "/api/chat/recipients",
        Reply::json(200, R"({"items":[{"recipientType":"teacher","recipientId":201,"name":"استاد"},)"
                         R"({"recipientType":"student","recipientId":201,"name":"هم‌کلاسی"}]})"));
    // Ten characters over the 60 that a row shows, so the result must be 60 letters and an
    // ellipsis.
    const QString longText = QString(70, QChar(0x0633));
    ConversationDrafts::saveText(ChatConversationPage::classPath(6), longText);
    // No text, only a file, so the row has to fall back to the file's name.
    ConversationDrafts::savePending(ChatConversationPage::directPath(QStringLiteral("student"), 201),
                                    QByteArray("x"), QStringLiteral("تمرین.zip"));
    ChatsPage classes;
    classes.start();
    QTRY_COMPARE(classes.state(), Load::Ready);
    QCOMPARE(classes.rows().at(0).toMap().value(QStringLiteral("draft")).toString(), QString());
    QCOMPARE(classes.rows().at(1).toMap().value(QStringLiteral("draft")).toString(),
             QString(60, QChar(0x0633)) + QStringLiteral("…"));

    DirectChatsPage people;
    people.start();
    QTRY_COMPARE(people.state(), Load::Ready);
    QCOMPARE(people.rows().at(0).toMap().value(QStringLiteral("draft")).toString(), QString());
    QCOMPARE(people.rows().at(1).toMap().value(QStringLiteral("draft")).toString(),
             QStringLiteral("تمرین.zip"));
    // Coming back from the teacher's conversation with a text left there.
    ConversationDrafts::saveText(ChatConversationPage::directPath(QStringLiteral("teacher"), 201),
                                 QStringLiteral("  سلام\n  استاد "));
    // The draft is picked up although no row was opened through this page, and the check below
    // does not wait for an answer. Line breaks and repeated spaces are folded into single spaces
    // and the ends are trimmed.
    people.returned();
    QCOMPARE(people.rows().at(0).toMap().value(QStringLiteral("draft")).toString(),
             QStringLiteral("سلام استاد"));
}

// Each row gives a text and the links expected in it, in order. The confirm flag is set where the
// address a reader sees may not be where the link leads, so the address is shown before it opens.
void ConversationTest::linksInMessages_data()
{
    QTest::addColumn<QString>("text");
    // Each found link as "shown|address|confirm", joined by spaces.
    QTest::addColumn<QStringList>("links");
    // Builds the same three-part form that linksInMessages() makes from a found link, so that
    // lists of texts can be compared.
    const auto link = [](const char *shown, const char *address, bool confirm) {
        return QString::fromUtf8(shown) + u'|' + QString::fromUtf8(address) + u'|' +
               (confirm ? QStringLiteral("1") : QStringLiteral("0"));
    };
    // The full stop behind the 5 belongs to the sentence. A question mark inside the address
    // stays, since more of the address follows it.
    QTest::newRow("in Persian, before a full stop")
        << QStringLiteral("جزوه را در https://zefa.ir/dars?id=5. ببینید")
        << QStringList{link("https://zefa.ir/dars?id=5", "https://zefa.ir/dars?id=5", false)};
    // Persian punctuation ends an address even with no space around it. A colon directly before it
    // does not keep it from being found.
    QTest::newRow("Persian comma and question mark end it")
        << QStringLiteral("پیوند:https://a.ir/x،و http://b.ir؟")
        << QStringList{link("https://a.ir/x", "https://a.ir/x", false),
                       link("http://b.ir", "http://b.ir", false)};
    // Closing brackets are matched with those opened inside the address. The one after B has its
    // partner and stays; the next has none and is left to the text.
    QTest::newRow("a bracket it opened stays, one it did not goes")
        << QStringLiteral("(https://fa.wikipedia.org/wiki/A_(B)) و")
        << QStringList{
               link("https://fa.wikipedia.org/wiki/A_(B)", "https://fa.wikipedia.org/wiki/A_(B)", false)};
    // The shown part keeps its Persian letters while the address to open is percent-encoded, the
    // non-joiner included. Persian in the path alone does not ask for confirmation.
    QTest::newRow("a Persian path opens encoded, at once")
        << QStringLiteral("https://zefa.ir/درس‌ها را")
        << QStringList{link("https://zefa.ir/درس‌ها",
                            "https://zefa.ir/%D8%AF%D8%B1%D8%B3%E2%80%8C%D9%87%D8%A7", false)};
    // The first letter of the host is Cyrillic and looks like a Latin a. The address to open
    // carries the encoded xn-- form, and confirmation is asked for.
    QTest::newRow("a host in another script is shown first")
        << QStringLiteral("https://аpple.com/login")
        << QStringList{link("https://аpple.com/login", "https://xn--pple-43d.com/login", true)};
    // What stands before the @ is a user name, and the host is what comes after it. The text reads
    // as one site and leads to another.
    QTest::newRow("a name before the host is shown first")
        << QStringLiteral("https://zefa.ir@evil.example/")
        << QStringList{link("https://zefa.ir@evil.example/", "https://zefa.ir@evil.example/", true)};
    // The override character turns round the text after it. The link stops before it, and its
    // presence next to the link is enough to ask for confirmation.
    QTest::newRow("a direction override ends it, and it is shown first")
        << QStringLiteral("https://a.ir/\u202Egpj.exe")
        << QStringList{link("https://a.ir/", "https://a.ir/", true)};
    QTest::newRow("markup ends it") << QStringLiteral("<a href=\"https://x.ir\">https://y.ir</a>")
                                    << QStringList{link("https://x.ir", "https://x.ir", false),
                                                   link("https://y.ir", "https://y.ir", false)};
    // A scheme counts only at the start of a word, which rules out the x glued to the front. A
    // scheme with no host behind it is no link either.
    QTest::newRow("other schemes and glued words are not links")
        << QStringLiteral("ftp://a.ir javascript:alert(1) file:///etc/passwd xhttps://a.ir https:// http://")
        << QStringList{};
    // Scheme and host do not depend on case, so the address is put in small letters, while the
    // shown text stays as the sender wrote it.
    QTest::newRow("capitals") << QStringLiteral("HTTPS://ZEFA.IR")
                              << QStringList{link("HTTPS://ZEFA.IR", "https://zefa.ir", false)};
    // The override reaches forward to the end of its line, so one that stands before the address
    // changes how it reads as well.
    QTest::newRow("a direction override before it: shown first")
        << QStringLiteral("سلام \u202Ehttps://evil.example/moc.elgoog//:sptth")
        << QStringList{link("https://evil.example/moc.elgoog//:sptth",
                            "https://evil.example/moc.elgoog//:sptth", true)};
    // None of the three brackets was opened inside the address, so all three are dropped, not just
    // the last.
    QTest::newRow("a bracket it did not open, after many")
        << QStringLiteral("(https://a.ir/x)))")
        << QStringList{link("https://a.ir/x", "https://a.ir/x", false)};
    // Scanned once: a run of a hundred thousand brackets costs no more than its length.
    QTest::newRow("a flood of brackets")
        << QStringLiteral("https://a.ir/") + QString(100000, u')') << QStringList{};
    // The address here is 3013 characters long. It is left as plain text as a whole and not cut to
    // a length that would be accepted.
    QTest::newRow("too long to be an address")
        << QStringLiteral("https://a.ir/") + QString(3000, u'a') << QStringList{};
}

// The shown part is cut out of the text by start and length, so wrong offsets fail here as surely
// as a wrong address.
void ConversationTest::linksInMessages()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QStringList found;
    for (const MessageLinks::Link &link : MessageLinks::find(text))
        found.append(text.mid(link.start, link.length) + u'|' + link.address + u'|' +
                     (link.confirm ? QStringLiteral("1") : QStringLiteral("0")));
    QCOMPARE(found, links);
}

// A message is shown as rich text so that its links can be clicked, which means anything else in
// it must be escaped. The test looks at the HTML and then reads it back to compare it with the
// original.
void ConversationTest::linkMarkupStaysText()
{
    const QString text =
        QStringLiteral("<b>مهم</b> &amp; <img src=x>\n  دو فاصله https://zefa.ir/?a=1&b=\"2\"");
    // The quote mark ends the link, so the address stops at "b=" and the quoted 2 stays ordinary
    // text behind it.
    const QString html = MessageLinks::richText(text, MessageLinks::find(text), true);
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    QVERIFY(!html.contains(QStringLiteral("<img")));
    QVERIFY(
        html.contains(QStringLiteral("&lt;b&gt;مهم&lt;/b&gt; &amp;amp; &lt;img src=x&gt;<br/>  دو فاصله ")));
    QVERIFY(html.contains(QStringLiteral(
        "<a href=\"https://zefa.ir/?a=1&amp;b=\">\u2066https://zefa.ir/?a=1&amp;b=\u2069</a>")));
    // Read back as a document, the text is what was sent, character for character.
    QTextDocument document;
    document.setHtml(html);
    QString plain = document.toPlainText();
    // The line break written as <br/> comes back from QTextDocument as the Unicode line separator,
    // which has to be a newline again before the comparison.
    plain.replace(QChar::LineSeparator, u'\n');
    // The address alone is isolated, left to right, from the text around it.
    QVERIFY(plain.contains(QStringLiteral("\u2066https://zefa.ir/?a=1&b=\u2069")));
    // The two isolating characters are added for display and are no part of the message, so they
    // come out before the texts are compared.
    plain.remove(QChar(0x2066)).remove(QChar(0x2069));
    QCOMPARE(plain, text);

    // A message of many links draws only its first ones as links.
    QString many;
    // Eighty addresses with different hosts, so none of them can be left out as a repeat. The
    // result must stop at the limit.
    for (int i = 0; i < 80; ++i)
        many += QStringLiteral("https://a%1.ir ").arg(i);
    QCOMPARE(MessageLinks::find(many).size(), MessageLinks::kMaxLinks);

    ChatMessages model;
    model.mergeNewest(
        Json::parse(R"([{"messageId":1,"text":"سلام"},{"messageId":2,"text":"https://zefa.ir"}])"));
    // The key is absent, not an empty list, for a message without links.
    QVERIFY(!model.entry(model.rows()[0]).contains(QStringLiteral("links")));
    const QVariantList links = model.entry(model.rows()[1]).value(QStringLiteral("links")).toList();
    QCOMPARE(links.size(), 1);
    QCOMPARE(links[0].toMap().value(QStringLiteral("address")).toString(), QStringLiteral("https://zefa.ir"));
}

// The address passed to openLink() is checked again here, whatever find() would have made of it.
// Only http and https with a host go on to the launcher.
void ConversationTest::onlyWebAddressesOpen()
{
    TestEnv env;
    // Takes the place of the system's browser, so the test opens nothing and can read back which
    // addresses were passed on.
    RecordingLauncher launcher;
    auto page = classPage();
    QVERIFY(page->openLink(QStringLiteral("https://zefa.ir/a")));
    QVERIFY(page->openLink(QStringLiteral("http://zefa.ir")));
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://zefa.ir", "https://",
                                "zefa.ir", "smb://host/share", "https:///path"})
        QVERIFY2(!page->openLink(QString::fromLatin1(address)), address);
    // Just the two accepted addresses were passed on, so the refused ones stopped before the
    // launcher and were not merely reported as failed.
    QCOMPARE(launcher.opened, (QList<QUrl>{QUrl(QStringLiteral("https://zefa.ir/a")),
                                           QUrl(QStringLiteral("http://zefa.ir"))}));
    // Without a browser the student is told.
    launcher.answer = false;
    QVERIFY(!page->openLink(QStringLiteral("https://zefa.ir/b")));
    QTRY_VERIFY(!ToastHost::instance().text().isEmpty());
}

// Persian text is typed with different characters for the same letter, depending on keyboard and
// system. Each row has one such difference between the message and the query, and the last rows
// check that folding does not go too far.
void ConversationTest::searchFolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("Arabic yeh and kaf find Persian")
        << QStringLiteral("کتاب یادگیری") << QStringLiteral("كتاب يادگيري") << true;
    QTest::newRow("Persian finds Arabic forms")
        << QStringLiteral("علي كريمي") << QStringLiteral("علی کریمی") << true;
    QTest::newRow("alef maksura") << QStringLiteral("موسى") << QStringLiteral("موسی") << true;
    QTest::newRow("Persian digits find Latin")
        << QStringLiteral("جلسه 12") << QStringLiteral("جلسه ۱۲") << true;
    QTest::newRow("Arabic digits find Persian") << QStringLiteral("صفحهٔ ۴۵") << QStringLiteral("٤٥") << true;
    QTest::newRow("without the non-joiner")
        << QStringLiteral("کلاس‌ها") << QStringLiteral("کلاسها") << true;
    // The other direction: the mark is in the query and not in the message, so both sides have to
    // be folded.
    QTest::newRow("with the non-joiner")
        << QStringLiteral("میشود") << QStringLiteral("می‌شود") << true;
    QTest::newRow("diacritics") << QStringLiteral("مُدَرِّس") << QStringLiteral("مدرس") << true;
    QTest::newRow("hamza and madda") << QStringLiteral("آزمون و أحمد") << QStringLiteral("ازمون و احمد")
                                     << true;
    QTest::newRow("kashida") << QStringLiteral("سـلام") << QStringLiteral("سلام") << true;
    QTest::newRow("Latin case") << QStringLiteral("Python Lists") << QStringLiteral("python LISTS") << true;
    // The message has two spaces between the words, and the query has one there and one at each
    // end.
    QTest::newRow("spaces") << QStringLiteral("تمرین  سوم") << QStringLiteral(" تمرین سوم ") << true;
    // Folding levels out forms of a letter but drops no letter: the alef in the middle still tells
    // the two words apart.
    QTest::newRow("different words") << QStringLiteral("کتاب") << QStringLiteral("کتب") << false;
    QTest::newRow("different digits") << QStringLiteral("جلسه ۱۲") << QStringLiteral("13") << false;
    // A query of white space folds to nothing. An empty text is contained in every text, so
    // without a rule for it each message would match.
    QTest::newRow("an empty query finds nothing") << QStringLiteral("سلام") << QStringLiteral(" ") << false;
}

void ConversationTest::searchFolds()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // contains() takes a query that is folded already and folds only the text, so a search over
    // many messages folds the query once.
    QCOMPARE(SearchFold::contains(text, SearchFold::fold(query)), found);
}

// Walks through the matches in both directions, then looks into older messages, takes in a
// refresh, and closes and reopens the search. The order runs from the newest match back to the
// oldest.
void ConversationTest::searchMovesBetweenMatchesAndLooksBack()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    // Makes a full class page, so that older messages stay on offer. For an id that is not in the
    // map, value() gives an empty text, which message() turns into its numbered default, so just
    // the listed ids can match.
    const auto page200 = [](qint64 from, const QMap<qint64, QString> &texts) {
        Json items = Json::array();
        for (qint64 id = from; id < from + 200; ++id)
            items.push_back(message(id, texts.value(id)));
        return items;
    };
    // Messages 301 to 500 with three matches. 310 is written with Arabic letters and an Arabic
    // digit, so it is found only through folding.
    server.newest = page200(301, {{310, QStringLiteral("تكليف جلسه ٣")},
                                  {450, QStringLiteral("تکلیف را فرستادم")},
                                  {499, QStringLiteral("کی تکلیف‌ها را می‌بینید؟")}});
    // Message 120 matches the first query. 280 has a longer form of the word, with an alef more,
    // and must not be counted.
    server.older = [&](qint64 before) {
        return before == 301
                   ? page200(101, {{120, QStringLiteral("تکلیف اول")}, {280, QStringLiteral("تکالیف")}})
                   : Json::array();
    };
    server.serve(env.server);
    auto page = classPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing() && page->timeline()->messages()->count() == 200);
    ConversationSearch &search = *page->search();
    QSignalSpy shown(&search, &ConversationSearch::currentMatchShown);
    search.setActive(true);
    QCOMPARE(search.resultText(), QString());
    search.setQuery(QStringLiteral("تکلیف"));
    // From the newest match back, round again past the oldest.
    QCOMPARE(search.matchCount(), 3);
    QCOMPARE(search.currentId(), 499.0);
    QCOMPARE(search.resultText(), QStringLiteral("۱ از ۳"));
    // The row comes from the message list, so the view can scroll to it without searching for the
    // id.
    QCOMPARE(search.currentRow(), page->timeline()->messages()->rowOf(499));
    search.older();
    QCOMPARE(search.currentId(), 450.0);
    search.older();
    QCOMPARE(search.currentId(), 310.0);
    QCOMPARE(search.resultText(), QStringLiteral("۳ از ۳"));
    QVERIFY(search.canSearchOlder());
    // 310 is the oldest held match, so going further back wraps to 499. No older page is fetched
    // by this; that takes searchOlder().
    search.older();
    QCOMPARE(search.currentId(), 499.0);
    search.newer();
    QCOMPARE(search.currentId(), 310.0);
    // One for the query and one for each of the four moves: 499, 450, 310, 499, 310.
    QCOMPARE(shown.size(), 5);
    // Further back: the older page comes, and its newest match becomes the current one.
    search.searchOlder();
    QTRY_VERIFY(!page->timeline()->loadingOlder() && page->timeline()->messages()->count() == 400);
    QCOMPARE(search.matchCount(), 4);
    // Of the new page only 120 matches. It is the oldest of the four matches now held, which makes
    // it the fourth.
    QCOMPARE(search.currentId(), 120.0);
    QCOMPARE(search.resultText(), QStringLiteral("۴ از ۴"));
    // A new message that matches joins without moving the student.
    server.newest = page200(302, {{310, QStringLiteral("تكليف جلسه ٣")},
                                  {450, QStringLiteral("تکلیف را فرستادم")},
                                  {499, QStringLiteral("کی تکلیف‌ها را می‌بینید؟")},
                                  {501, QStringLiteral("تکلیف جدید")}});
    // The page now runs from 302 to 501, so 501 is the one new message. The number of matches
    // grows, but the current match stays at 120.
    runTask(page->timeline()->load(true));
    QCOMPARE(search.matchCount(), 5);
    QCOMPARE(search.currentId(), 120.0);
    // Nothing found is said; closing forgets the matches but keeps the words for next time.
    search.setQuery(QStringLiteral("ریاضی"));
    QCOMPARE(search.resultText(), QStringLiteral("یافت نشد"));
    QCOMPARE(search.currentId(), -1.0);
    // The query has a Latin 3 and the message an Arabic one; they fold to the same digit.
    search.setQuery(QStringLiteral("جلسه 3"));
    QCOMPARE(search.currentId(), 310.0);
    search.setActive(false);
    QCOMPARE(search.matchCount(), 0);
    QCOMPARE(search.currentId(), -1.0);
    // The words are still there, so the search runs again by itself and finds 310 without a new
    // setQuery().
    search.setActive(true);
    QCOMPARE(search.currentId(), 310.0);

    // Nothing held matches: looking back finds the newest match of the older page, and shows it.
    server.older = [&](qint64 before) { return page200(before - 200, {{280, QStringLiteral("تکالیف")}}); };
    auto fresh = classPage(6);
    fresh->start();
    QTRY_VERIFY(!fresh->timeline()->refreshing() && fresh->timeline()->messages()->count() == 200);
    ConversationSearch &back = *fresh->search();
    QSignalSpy backShown(&back, &ConversationSearch::currentMatchShown);
    back.setActive(true);
    back.setQuery(QStringLiteral("تکالیف"));
    QCOMPARE(back.resultText(), QStringLiteral("یافت نشد"));
    back.searchOlder();
    QTRY_VERIFY(!fresh->timeline()->loadingOlder() && fresh->timeline()->messages()->count() == 400);
    // There was no current match to go on from, and the one found is shown once.
    QCOMPARE(back.currentId(), 280.0);
    QCOMPARE(backShown.size(), 1);
}

// "taken" tells whether the file ends up as the pending attachment. Where it does not, "message"
// is the toast that gives the reason.
void ConversationTest::droppedFilesGoThroughTheChecks_data()
{
    QTest::addColumn<QString>("name");
    // Bytes written, or -1 for a file grown to just over the limit without being written.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message");
    QTest::newRow("a document") << QStringLiteral("جزوه.pdf") << qint64(4000) << true << QString();
    // The extension is recognised whatever its case, and the name is kept as it was.
    QTest::newRow("capital extension") << QStringLiteral("PHOTO.JPG") << qint64(10) << true << QString();
    QTest::newRow("too large") << QStringLiteral("film.mp4") << qint64(-1) << false
                               << ChatApi::tooLargeMessage;
    QTest::newRow("empty") << QStringLiteral("empty.txt") << qint64(0) << false
                           << ConversationComposer::emptyFileMessage;
    QTest::newRow("a program") << QStringLiteral("setup.exe") << qint64(10) << false
                               << ConversationComposer::notSendableMessage;
    QTest::newRow("no extension") << QStringLiteral("README") << qint64(10) << false
                                  << ConversationComposer::notSendableMessage;
}

// Writes a real file and drops it as a local URL, as a file manager would do.
void ConversationTest::droppedFilesGoThroughTheChecks()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    const QString path = env.dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (size >= 0)
        file.write(QByteArray(size, 'z'));
    else
        QVERIFY(file.resize(ConversationComposer::kMaxFileBytes + 1));
    // Closed before it is dropped, so that what was written is flushed and the composer reads the
    // full size.
    file.close();
    auto page = classPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());
    page->composer()->filesDropped({QUrl::fromLocalFile(path)});
    // The file is looked at after filesDropped() has returned, so the result can be read only when
    // the preparing is over.
    QTRY_VERIFY(!page->composer()->preparingFile());
    QCOMPARE(page->composer()->attachmentPending(), taken);
    if (taken) {
        QCOMPARE(page->composer()->pendingName(), name);
        QCOMPARE(page->composer()->pendingSize(), size);
    } else {
        QTRY_COMPARE(ToastHost::instance().text(), message);
    }
}

// paste() returns whether the composer dealt with the clipboard. False leaves the paste to the
// text field; true also covers a picture or file that was refused, so the field does not try it
// again.
void ConversationTest::pasteTakesFilesAndPictures()
{
    TestEnv env;
    env.signIn();
    Conversation server;
    server.newest = idsPage(1, 2);
    server.serve(env.server);
    auto page = classPage();
    page->start();
    QTRY_VERIFY(!page->timeline()->refreshing());
    ConversationComposer &composer = *page->composer();
    QClipboard *clipboard = QGuiApplication::clipboard();

    // Text is the field's to paste.
    clipboard->setText(QStringLiteral("متن کپی‌شده"));
    QVERIFY(!composer.paste());
    QVERIFY(!composer.attachmentPending());

    // A picture becomes a PNG of the same size.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    clipboard->setImage(picture);
    QVERIFY(composer.paste());
    QVERIFY(composer.attachmentPending());
    QVERIFY(composer.pendingName().startsWith(QStringLiteral("clipboard-")));
    QVERIFY(composer.pendingName().endsWith(QStringLiteral(".png")));
    // Decoding the bytes as PNG shows that the content is in that format and not just the name.
    // One pixel is enough to tell that the colour came through.
    const QImage back = QImage::fromData(composer.pendingBytes(), "PNG");
    QCOMPARE(back.size(), picture.size());
    QCOMPARE(back.pixelColor(5, 5), QColor(Qt::darkMagenta));

    // A copied file goes through the same checks as a dropped one; a second file is told of.
    const QString notes = env.dir.filePath(QStringLiteral("notes.docx"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK docx");
    file.close();
    // The clipboard takes ownership in setMimeData(), so this is not deleted here.
    auto *files = new QMimeData;
    files->setUrls(
        {QUrl::fromLocalFile(notes), QUrl::fromLocalFile(env.dir.filePath(QStringLiteral("b.pdf")))});
    clipboard->setMimeData(files);
    QVERIFY(composer.paste());
    QTRY_VERIFY(!composer.preparingFile());
    QCOMPARE(composer.pendingName(), QStringLiteral("notes.docx"));
    QCOMPARE(composer.pendingBytes(), QByteArray("PK docx"));
    QTRY_COMPARE(ToastHost::instance().text(), ConversationComposer::oneFileMessage);

    // A picture too large to write out is refused at once.
    composer.clearPending();
    // 6000 by 5000 is 30 million pixels. One bit for each keeps the image small in this test's
    // memory, so it is its dimensions that are large.
    QImage huge(6000, 5000, QImage::Format_Mono);
    // A new QImage holds undefined pixels until it is filled.
    huge.fill(0);
    clipboard->setImage(huge);
    QVERIFY(composer.paste());
    // Checked without waiting for preparingFile(), because the refusal is expected within paste()
    // itself.
    QVERIFY(!composer.attachmentPending());
    QTRY_COMPARE(ToastHost::instance().text(), ChatApi::tooLargeMessage);
    // The picture above left nothing pending, so the send below needs an attachment to carry.
    composer.setPending(QByteArray("PK docx"), QStringLiteral("notes.docx"));

    // While a message goes out nothing is taken.
    server.silentSend = true;
    // The server never answers this send. The task is kept to the end of the test, so the composer
    // is still sending when the picture is pasted.
    auto sending = composer.send();
    QVERIFY(composer.sending());
    clipboard->setImage(picture);
    // The picture counts as dealt with, but the attachment on its way must not be replaced.
    QVERIFY(composer.paste());
    QCOMPARE(composer.pendingName(), QStringLiteral("notes.docx"));
}

// Provides main() with an application object, which the clipboard needs. Because the class with
// Q_OBJECT is declared in a .cpp file, its moc file has to be included after it, or its
// meta-object code would be undefined at link time.
QTEST_MAIN(ConversationTest)
#include "tst_conversation.moc"
