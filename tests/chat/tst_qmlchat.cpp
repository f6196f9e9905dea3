#include "DemoPortal.h"
#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "QmlWatch.h"
#include "app/QmlPlugins.h"
#include "app/QuickItems.h"
#include "app/Startup.h"
#include "base/AppConfig.h"
#include "base/Navigator.h"
#include "base/Shortcuts.h"
#include "chat/AttachmentTile.h"
#include "chat/ChatConversationPage.h"
#include "frame/ToastHost.h"
#include "server/ApiClient.h"
#include "server/Session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono;

namespace {
// The tests compare exact message counts, such as one more after sending, and an automatic reply
// would upset them.
DemoInstitute::Settings quietPortal()
{
    DemoInstitute::Settings settings;
    settings.teacherReplies = false;
    return settings;
}

// The bubbles the list has made, by message id.
QHash<qint64, QQuickItem *> bubbles(QQuickItem *list)
{
    // The pointers belong to the list and last only as long as it keeps those bubbles, so callers
    // ask again after scrolling or loading. value() on an id that has no bubble gives null, which
    // the tests use to see whether a message has been built.
    QHash<qint64, QQuickItem *> made;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content->childItems()) {
        // The list's content item can have other children too. Those without modelData give an
        // empty map and are passed over.
        const QVariantMap entry = child->property("modelData").toMap();
        if (!entry.isEmpty() && child->isVisible())
            made.insert(entry.value(QStringLiteral("id")).toLongLong(), child);
    }
    return made;
}
} // namespace

// What a message's text item shows, as text.
QString plainText(QQuickItem *body)
{
    QString text;
    // getText returns the characters without markup. The length is read from the item itself, so
    // that the whole text is covered.
    QMetaObject::invokeMethod(body, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                              Q_ARG(int, body->property("length").toInt()));
    // Addresses are drawn isolated between U+2066 and U+2069.
    return text.replace(QChar::LineSeparator, u'\n')
        .replace(QChar::ParagraphSeparator, u'\n')
        .remove(QChar(0x2066))
        .remove(QChar(0x2069));
}

// The conversation screen in a window, against the demo portal over HTTP.
class QmlChatTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QmlWatch::install();
        setUpApplication(*qGuiApp);
        // Port 0 lets the system pick a free one. The number it picked is kept, because init()
        // puts it in the address for every test.
        port = portal.listen(0);
        QVERIFY(port);
    }
    void init()
    {
        QmlWatch::problems().clear();
        env = std::make_unique<TestEnv>();
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        ToastHost::instance().closeAll();
        // The portal outlives each test, so failures that one test asked for have to be taken back
        // here.
        portal.faults() = DemoPortal::Faults();
    }
    void cleanup()
    {
        // The engine goes before the environment its QML was running in, and the problems are
        // checked last, so that whatever is reported while the interface is torn down counts as
        // well. From here until the next openClassConversation, window, page and logic point to
        // deleted objects.
        engine.reset();
        env.reset();
        QVERIFY2(QmlWatch::problems().isEmpty(), qPrintable(QmlWatch::problems().join('\n')));
    }

    void opensAtTheNewestAndBuildsOnlyWhatIsSeen();
    void olderPageKeepsTheViewStill();
    void composerKeys();
    void bubblesTakeTheirTextsDirection();
    void textIsSelectedWithTheMouse();
    void silentRefreshFailureOffersARefresh();
    void membersSheetClosesWithEscape();
    void listsLeadIntoConversations();
    void linksOpenFromTheMessage();
    void ctrlFFindsAMessage();
    void shortcutsListIsTheTable();
    void ctrlVPastesTextOrAPicture();
    void picturesShowTheirPreview();
    void voiceSliderMovesByKeys();
    // Kept last: it is the one that loads the picker's libraries into this process.
    void theFilePickerIsReadWhenAskedFor();

private:
    // Leaves the class conversation open with its first page loaded. The width is a parameter
    // because some tests need a wide window and others a narrow one.
    void openClassConversation(int width = 420)
    {
        // A real sign-in over HTTP. The session has to be saved before the QML is loaded, since
        // the next steps expect the application to start in the student's shell.
        const Json answer = runTask(ApiClient().login(QStringLiteral("sara"), QStringLiteral("zefa1234")));
        runTask(Session::save(jsonTextOr(answer["token"]), answer["user"]));
        engine = std::make_unique<QQmlApplicationEngine>();
        setUpEngine(*engine);
        engine->load(mainQmlUrl());
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        window->resize(width, 760);
        window->show();
        window->requestActivate();
        // Key presses and focus checks rely on the window being active.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(find("studentShell"));
        // The conversation is pushed straight onto the student's navigator, which is possible only
        // once the shell is there.
        StudentApp::studentNavigatorKey().push(
            QStringLiteral("ChatRoom"),
            {{QStringLiteral("classId"), 501}, {QStringLiteral("className"), QStringLiteral("پایتون")}});
        QTRY_VERIFY(find("messageList"));
        page = find("conversationPage");
        logic = page->property("logic").value<ChatConversationPage *>();
        // Not refreshing is not enough by itself, as that could also be so before the first
        // request starts. At least one message must have arrived too.
        QTRY_VERIFY(!logic->timeline()->refreshing() && logic->timeline()->messages()->count() > 0);
        // The data is there, but the screen may still be moving, and many tests go on to measure
        // positions.
        QTest::qWait(400);
    }
    // Searches afresh on each call and gives null when nothing matches, so a test can wait for an
    // item to appear or, with !find(...), to go away.
    QQuickItem *find(const char *name)
    {
        return findQuickItem(window->contentItem(), QString::fromLatin1(name), true);
    }
    // The key goes to the window and not to an item, so shortcuts and focus decide who gets it, as
    // they do for a student.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window, k, mods); }
    // Waits for the page transitions to end.
    void settle()
    {
        // A page that has just been pushed can already be found while it is still sliding in.
        // Waiting here keeps the next click or key from falling into the transition.
        QQuickItem *navigator = findQuickItem(window->contentItem(), QStringLiteral("navigator"));
        QTRY_VERIFY(!navigator->property("busy").toBool());
    }
    // Types any text (Persian too) as key presses carrying it.
    void type(const QString &text)
    {
        // The text travels in the event itself, so no keyboard layout is needed. Characters go one
        // QChar at a time, which suits these texts because none of them needs a surrogate pair.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &release);
        }
    }

    DemoPortal portal{quietPortal()};
    quint16 port = 0;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // These three are not owned here: they point into what the engine has loaded and are set again
    // by every openClassConversation.
    QQuickWindow *window = nullptr;
    QQuickItem *page = nullptr;
    ChatConversationPage *logic = nullptr;
};

void QmlChatTest::opensAtTheNewestAndBuildsOnlyWhatIsSeen()
{
    openClassConversation();
    QQuickItem *list = find("messageList");
    // The first page holds 200 messages and the portal has older ones still, so the list has far
    // more rows than fit on the screen.
    QCOMPARE(logic->timeline()->messages()->count(), 200);
    QVERIFY(logic->timeline()->hasOlder());
    QTRY_VERIFY(list->property("atYEnd").toBool());
    const auto made = bubbles(list);
    QVERIFY(made.contains(qint64(logic->timeline()->messages()->lastId())));
    // A window 760 high shows only a few of the 200 messages. Fewer than 40 bubbles means that the
    // rest were not built.
    QVERIFY2(made.size() < 40, qPrintable(QString::number(made.size())));
    // The newest bubble's bottom is in view.
    QQuickItem *newest = made.value(qint64(logic->timeline()->messages()->lastId()));
    // Mapped into the list's own coordinates, where the visible part runs from 0 to its height.
    // One pixel is allowed for rounding.
    const QPointF bottom = newest->mapToItem(list, QPointF(0, newest->height()));
    QVERIFY(bottom.y() <= list->height() + 1);
}

void QmlChatTest::olderPageKeepsTheViewStill()
{
    openClassConversation();
    QQuickItem *list = find("messageList");
    // Ctrl+Home goes to the oldest message held.
    list->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Home, Qt::ControlModifier);
    QTest::qWait(200);
    // The id and position of the first message are noted before anything older arrives. The same
    // message is then looked for by that id, as its row number changes.
    const qint64 oldest = qint64(logic->timeline()->messages()->firstId());
    QQuickItem *first = bubbles(list).value(oldest);
    QVERIFY(first);
    const qreal before = first->mapToScene(QPointF(0, 0)).y();

    // Page Up at the top asks for the older page.
    key(Qt::Key_PageUp);
    // The start of loading is waited for before its end. Waiting for the end alone could succeed
    // at once, before the request had begun.
    QTRY_VERIFY(logic->timeline()->loadingOlder());
    QTRY_VERIFY(!logic->timeline()->loadingOlder());
    // 36 older messages join the 200, and none are left on the portal.
    QCOMPARE(logic->timeline()->messages()->count(), 236);
    QVERIFY(!logic->timeline()->hasOlder());
    QTest::qWait(100);
    // Looked up again because the list may have rebuilt the bubble while the rows were added.
    QQuickItem *same = bubbles(list).value(oldest);
    QVERIFY(same);
    // With 36 rows put in above it, the message has to stay at exactly the same height, so the
    // list must shift its content by what was added.
    QCOMPARE(same->mapToScene(QPointF(0, 0)).y(), before);
}

void QmlChatTest::composerKeys()
{
    openClassConversation();
    QQuickItem *field = find("composerField");
    QTRY_VERIFY(field->hasActiveFocus());
    type(QStringLiteral("سطر اول"));
    // Return alone starts a new line. It is Ctrl+Return further down that sends.
    key(Qt::Key_Return);
    type(QStringLiteral("سطر دوم"));
    QCOMPARE(logic->composer()->text(), QStringLiteral("سطر اول\nسطر دوم"));
    // Sending and listing use the same path and are counted together, so one send and one refresh
    // after it make two.
    const int sentBefore = portal.requests(QStringLiteral("/api/chat/classes/501/messages"));
    const int count = logic->timeline()->messages()->count();
    key(Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(logic->timeline()->messages()->count(), count + 1);
    QTRY_COMPARE(field->property("text").toString(), QString());
    // The message went out once, and the list was asked again after it.
    QCOMPARE(portal.requests(QStringLiteral("/api/chat/classes/501/messages")), sentBefore + 2);
    const auto &newest = logic->timeline()->messages()->rows().back();
    QCOMPARE(jsonTextOr(jsonMember(newest.record, "text")), QStringLiteral("سطر اول\nسطر دوم"));
    QVERIFY(jsonMember(newest.record, "isMine").get<bool>());
    // Sent and shown at the end, in view.
    QQuickItem *list = find("messageList");
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QTRY_VERIFY(bubbles(list).contains(qint64(newest.id)));

    // Ctrl+C on the message in focus copies its whole text.
    list->forceActiveFocus(Qt::TabFocusReason);
    // count was taken before sending, so it is also the index of the new last row: with 200
    // messages before, the new one is row 200.
    QTRY_VERIFY(list->property("currentIndex").toInt() == count);
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("سطر اول\nسطر دوم"));
}

void QmlChatTest::bubblesTakeTheirTextsDirection()
{
    openClassConversation(1100);
    // The first strong letter sets the direction. "https" makes the first text left-to-right, the
    // Persian word makes the second right-to-left, and in "123 ok" the digits have no strong
    // direction, so the "o" decides for left-to-right.
    const QStringList texts = {QStringLiteral("https://example.com را ببینید"), QStringLiteral("سلام hello"),
                               QStringLiteral("123 ok")};
    for (const QString &text : texts) {
        logic->composer()->setText(text);
        // Each send is finished before the next begins, so the last three rows stand in the order
        // of texts.
        runTask(logic->composer()->send());
    }
    QQuickItem *list = find("messageList");
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QTest::qWait(300);
    const auto made = bubbles(list);
    const auto &rows = logic->timeline()->messages()->rows();
    const QList<bool> leftToRight = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        // Counts from the end: with 203 rows, i = 0 gives row 200 and i = 2 gives row 202, the
        // newest.
        QQuickItem *bubble = made.value(qint64(rows[rows.size() - 3 + i].id));
        QVERIFY(bubble);
        QQuickItem *body = findQuickItem(bubble, QStringLiteral("messageText"));
        QVERIFY(body);
        QCOMPARE(plainText(body), texts[i]);
        // The effective alignment, after the screen's mirroring.
        const int alignment = body->property("effectiveHorizontalAlignment").toInt();
        QCOMPARE(alignment == Qt::AlignLeft, leftToRight[i]);
        // Own messages sit on the right-hand side.
        QQuickItem *frame = findQuickItem(bubble, QStringLiteral("bubble"));
        // The right edge of the bubble has to reach the right edge of the list, less a pixel for
        // rounding. It holds for all three texts, so the direction of the text does not move the
        // bubble.
        QVERIFY(frame->mapToItem(list, QPointF(frame->width(), 0)).x() >= list->width() - 1);
    }
}

void QmlChatTest::textIsSelectedWithTheMouse()
{
    openClassConversation(1100);
    QQuickItem *list = find("messageList");
    const qint64 newest = qint64(logic->timeline()->messages()->lastId());
    QQuickItem *bubble = bubbles(list).value(newest);
    QVERIFY(bubble);
    QQuickItem *body = findQuickItem(bubble, QStringLiteral("messageText"));
    // A list that took the drag for a flick would change contentY, which is compared again at the
    // end.
    const qreal before = list->property("contentY").toReal();
    // A drag across the text selects it and leaves the list where it was.
    const QPoint from = body->mapToScene(QPointF(body->width() - 2, body->height() / 2)).toPoint();
    const QPoint to = body->mapToScene(QPointF(2, body->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // The pointer moves in ten steps, 10 ms apart, and the last one lands on the end point. A
    // single jump would not look like a drag to the items that watch for one.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(window, from + (to - from) * i / 10, 10);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QTRY_VERIFY(!body->property("selectedText").toString().isEmpty());
    QCOMPARE(list->property("contentY").toReal(), before);
}

void QmlChatTest::silentRefreshFailureOffersARefresh()
{
    openClassConversation();
    // From now on the portal answers this path with status 500, so the next refresh fails while
    // the messages already loaded stay.
    portal.faults().failures.insert(QStringLiteral("/api/chat/classes/501/messages"), 500);
    // Moves the test's clock on so that the timed refresh comes due without a real wait of eight
    // seconds.
    env->clock.advance(seconds(8));
    QTRY_VERIFY(find("refreshConversation"));
    // The student did not ask for this refresh, so its failure shows as a button in the
    // conversation and not as a toast.
    QVERIFY(!ToastHost::instance().shown());
    // The portal has to be healthy again before the click, or the retry would fail too and the
    // button would stay.
    portal.faults() = DemoPortal::Faults();
    QMetaObject::invokeMethod(find("refreshConversation"), "clicked");
    QTRY_VERIFY(!find("refreshConversation"));
    QVERIFY(!ToastHost::instance().shown());
}

void QmlChatTest::membersSheetClosesWithEscape()
{
    openClassConversation();
    // The members are loaded separately from the messages, so the sheet is opened only once there
    // is something to list.
    QTRY_VERIFY(!logic->members().isEmpty());
    QQuickItem *button = find("membersButton");
    QVERIFY(button);
    QMetaObject::invokeMethod(button, "clicked");
    QTRY_VERIFY(find("memberList"));
    key(Qt::Key_Escape);
    QTRY_VERIFY(!find("memberList"));
    // Escape closed only the sheet; a second one goes back.
    QVERIFY(find("conversationPage"));
    key(Qt::Key_Escape);
    QTRY_VERIFY(!find("conversationPage"));
}

void QmlChatTest::listsLeadIntoConversations()
{
    openClassConversation();
    key(Qt::Key_Escape);
    QTRY_VERIFY(find("studentShell"));
    QObject *shell = find("studentShell")->property("logic").value<QObject *>();
    // Noted before a conversation is opened, so that the one extra count on coming back can be
    // told apart from earlier ones.
    const int polls = shell->property("pollCount").toInt();
    // Row 0 leads to the class conversations and row 1, further down, to the list of people to
    // write to.
    QMetaObject::invokeMethod(shell, "openMenuRow", Q_ARG(int, 0));
    QTRY_VERIFY(find("conversation0"));
    settle();
    QMetaObject::invokeMethod(find("conversation0"), "clicked");
    QTRY_VERIFY(find("conversationPage"));
    QTRY_VERIFY(find("messageList"));
    settle();
    key(Qt::Key_Escape);
    // Back on the list: it loads again and the shell counts the unread messages again.
    QTRY_VERIFY(find("conversation0"));
    // Exactly one more: opening the conversation must not count the unread messages, and coming
    // back must do it only once.
    QTRY_COMPARE(shell->property("pollCount").toInt(), polls + 1);
    QCOMPARE(accessibleName(find("conversation0")), QStringLiteral("پایتون مقدماتی — گروه الف"));

    settle();
    // Leaves the class list before the other menu row is opened, so that the second list starts
    // from the shell again.
    StudentApp::studentNavigatorKey().pop();
    settle();
    QMetaObject::invokeMethod(shell, "openMenuRow", Q_ARG(int, 1));
    QTRY_VERIFY(find("recipient0"));
    settle();
    QMetaObject::invokeMethod(find("recipient0"), "clicked");
    QTRY_VERIFY(find("conversationPage"));
    auto *direct = find("conversationPage")->property("logic").value<ChatConversationPage *>();
    // The path is made of the kind and the id of the person chosen, here teacher and 201.
    QCOMPARE(direct->path(), QStringLiteral("/api/chat/direct/teacher/201/messages"));
    QTRY_VERIFY(direct->timeline()->messages()->count() > 0);
    // A direct conversation has two sides only, so it offers no list of members.
    QVERIFY(!find("membersButton"));
}

void QmlChatTest::linksOpenFromTheMessage()
{
    openClassConversation(1100);
    RecordingLauncher launcher;
    const QStringList texts = {QStringLiteral("جزوه: https://zefa.ir/dars، ببینید"),
                               QStringLiteral("<b>پررنگ</b> https://аpple.com/x"),
                               QStringLiteral("دو پیوند http://a.ir و https://b.ir/x")};
    for (const QString &text : texts) {
        logic->composer()->setText(text);
        runTask(logic->composer()->send());
    }
    QQuickItem *list = find("messageList");
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QTest::qWait(300);
    const auto &rows = logic->timeline()->messages()->rows();
    const int count = int(rows.size());
    const auto made = bubbles(list);
    QQuickItem *first = made.value(qint64(rows[std::size_t(count - 3)].id));
    QVERIFY(first);
    QQuickItem *body = findQuickItem(first, QStringLiteral("messageText"));
    // Drawn as sent; markup in a message stays text.
    QCOMPARE(plainText(body), texts[0]);
    QCOMPARE(plainText(findQuickItem(made.value(qint64(rows[std::size_t(count - 2)].id)),
                                     QStringLiteral("messageText"))),
             texts[1]);

    // A click on the address opens it in the browser.
    const int at = int(texts[0].indexOf(QStringLiteral("zefa")));
    QRectF spot;
    QMetaObject::invokeMethod(body, "positionToRectangle", Q_RETURN_ARG(QRectF, spot), Q_ARG(int, at));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, body->mapToScene(spot.center()).toPoint());
    QTRY_COMPARE(launcher.opened, (QList<QUrl>{QUrl(QStringLiteral("https://zefa.ir/dars"))}));
    // A click on the text beside it opens nothing.
    QMetaObject::invokeMethod(body, "positionToRectangle", Q_RETURN_ARG(QRectF, spot), Q_ARG(int, 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, body->mapToScene(spot.center()).toPoint());
    QTest::qWait(100);
    QCOMPARE(launcher.opened.size(), 1);

    // Enter on the message opens its one address.
    list->forceActiveFocus(Qt::TabFocusReason);
    list->setProperty("currentIndex", count - 3);
    QTRY_VERIFY(first->hasActiveFocus());
    key(Qt::Key_Return);
    QTRY_COMPARE(launcher.opened.size(), 2);

    // An address whose host is in another script is shown in full first, and opens from there.
    list->setProperty("currentIndex", count - 2);
    key(Qt::Key_Return);
    QObject *linksDialog = page->findChild<QObject *>(QStringLiteral("linksDialog"));
    QVERIFY(linksDialog);
    QTRY_VERIFY(linksDialog->property("opened").toBool());
    QCOMPARE(launcher.opened.size(), 2);
    key(Qt::Key_Return);
    QTRY_COMPARE(launcher.opened.size(), 3);
    QCOMPARE(launcher.opened.last(), QUrl(QStringLiteral("https://xn--pple-43d.com/x")));

    // Two addresses: Enter lists both, Escape leaves without opening.
    QTRY_VERIFY(!linksDialog->property("visible").toBool());
    list->setProperty("currentIndex", count - 1);
    key(Qt::Key_Return);
    QTRY_VERIFY(linksDialog->property("opened").toBool());
    QCOMPARE(linksDialog->property("links").toList().size(), 2);
    // Shown over the window, it reads right to left: its title from the right, its addresses
    // (Latin) from the left, its answer at the end of the line, the left.
    QQuickItem *title = findQuickItem(window->contentItem(), QStringLiteral("linksTitle"), true);
    QQuickItem *address = findQuickItem(window->contentItem(), QStringLiteral("linkAddress"), true);
    QQuickItem *cancel = findQuickItem(window->contentItem(), QStringLiteral("cancelLinks"), true);
    QVERIFY(title && address && cancel);
    QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    QCOMPARE(address->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    const QQuickItem *box =
        qobject_cast<QQuickItem *>(linksDialog->property("contentItem").value<QObject *>());
    QVERIFY(box);
    QVERIFY(cancel->mapToScene(QPointF(cancel->width(), 0)).x() <
            box->mapToScene(QPointF(box->width() / 2, 0)).x());
    key(Qt::Key_Escape);
    QTRY_VERIFY(!linksDialog->property("visible").toBool());
    QCOMPARE(launcher.opened.size(), 3);
}

void QmlChatTest::ctrlFFindsAMessage()
{
    openClassConversation(420);
    QQuickItem *list = find("messageList");
    // Looked up from the page without find(), because the bar exists from the start and is only
    // hidden.
    QQuickItem *bar = findQuickItem(page, QStringLiteral("searchBar"));
    QVERIFY(bar && !bar->isVisible());
    key(Qt::Key_F, Qt::ControlModifier);
    QQuickItem *field = find("searchField");
    QTRY_VERIFY(field->hasActiveFocus());
    QVERIFY(bar->isVisible());
    // Typed with the Arabic kaf and yeh of another keyboard.
    type(QStringLiteral("رسمي پايتون"));
    ConversationSearch *search = logic->search();
    // The message is written with the Persian yeh, so a match means that search treats both
    // letters as the same.
    QTRY_COMPARE(search->matchCount(), 1);
    QCOMPARE(find("searchResult")->property("text").toString(), QStringLiteral("۱ از ۱"));
    // The match is in sight, outlined.
    const qint64 id = qint64(search->currentId());
    QTRY_VERIFY(bubbles(list).value(id));
    QQuickItem *bubble = bubbles(list).value(id);
    QVERIFY(plainText(findQuickItem(bubble, QStringLiteral("messageText")))
                .contains(QStringLiteral("رسمی پایتون")));
    QVERIFY(bubble->property("matched").toBool());
    const QPointF top = bubble->mapToItem(list, QPointF(0, 0));
    // The whole bubble has to be inside the list, top and bottom, and not just partly in sight.
    QVERIFY(top.y() >= 0 && top.y() + bubble->height() <= list->height());
    // An attachment's name, far up the conversation, is brought into sight.
    field->setProperty("text", QString());
    type(QStringLiteral("JOZVE-fasl"));
    QTRY_COMPARE(search->matchCount(), 1);
    const qint64 fileId = qint64(search->currentId());
    // The search before this one had a single match too, so the count alone does not prove that
    // the new text was used. The match has to be a different message.
    QVERIFY(fileId != id);
    QTRY_VERIFY(bubbles(list).value(fileId));
    QQuickItem *fileBubble = bubbles(list).value(fileId);
    QTRY_VERIFY(fileBubble->property("matched").toBool());
    const QPointF fileTop = fileBubble->mapToItem(list, QPointF(0, 0));
    QVERIFY2(fileTop.y() >= 0 && fileTop.y() + fileBubble->height() <= list->height(),
             qPrintable(QString::number(fileTop.y())));
    // Nothing found is said as such.
    type(QStringLiteral("x"));
    QTRY_COMPARE(find("searchResult")->property("text").toString(), QStringLiteral("یافت نشد"));
    QVERIFY(!fileBubble->property("matched").toBool());
    // Escape closes the bar and the list has the focus again.
    key(Qt::Key_Escape);
    QTRY_VERIFY(!bar->isVisible());
    // The focus may rest on the list itself or on its current row. Both let the keys work on the
    // messages again.
    QTRY_VERIFY(list->hasActiveFocus() ||
                list->property("currentItem").value<QQuickItem *>()->hasActiveFocus());
    // Closing the bar also ends the search, so no bubble stays outlined.
    QCOMPARE(search->matchCount(), 0);
}

// Every shortcut alive in the window is one of the table's, every named shortcut of the table is
// alive, and the list the student opens is the table.
void QmlChatTest::shortcutsListIsTheTable()
{
    openClassConversation(1100);
    QSet<QString> tableKeys;
    QHash<QString, QStringList> byId;
    for (const Shortcuts::Entry &entry : Shortcuts::entries()) {
        if (entry.id.isEmpty())
            continue;
        for (const QString &key : entry.keys)
            tableKeys.insert(QKeySequence(key).toString(QKeySequence::PortableText));
        byId.insert(entry.id, entry.keys);
    }
    QSet<QString> live;
    const auto objects = window->findChildren<QObject *>();
    for (QObject *object : objects) {
        if (!object->inherits("QQuickShortcut"))
            continue;
        QStringList sequences;
        for (const QVariant &sequence : object->property("sequences").toList())
            sequences.append(sequence.toString());
        if (sequences.isEmpty())
            sequences.append(object->property("sequence").toString());
        for (const QString &sequence : sequences) {
            const QString key = QKeySequence(sequence).toString(QKeySequence::PortableText);
            QVERIFY2(tableKeys.contains(key), qPrintable(key + QStringLiteral(" is not in the table")));
            live.insert(key);
        }
    }
    // Keys that a control's own handler takes (checked there through the table) are not Shortcuts.
    for (const QString &id : {QStringLiteral("reload"), QStringLiteral("tabs"), QStringLiteral("help"),
                              QStringLiteral("quit"), QStringLiteral("search")}) {
        QVERIFY2(byId.contains(id), qPrintable(id));
        for (const QString &key : byId.value(id))
            QVERIFY2(live.contains(QKeySequence(key).toString(QKeySequence::PortableText)), qPrintable(key));
    }

    for (const QKeySequence &opener : {QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_Slash)}) {
        QTest::keySequence(window, opener);
        // Built the first time it is asked for.
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("shortcutsDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *table = dialog->property("contentItem").value<QQuickItem *>();
        QVERIFY(table);
        QCOMPARE(table->property("count").toInt(), int(Shortcuts::entries().size()));
        QTRY_VERIFY(table->hasActiveFocus());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
    // The conversation is still there: Escape closed only the list.
    QVERIFY(find("conversationPage"));
}

void QmlChatTest::ctrlVPastesTextOrAPicture()
{
    openClassConversation();
    QQuickItem *field = find("composerField");
    QTRY_VERIFY(field->hasActiveFocus());
    QGuiApplication::clipboard()->setText(QStringLiteral("متن از جای دیگر"));
    key(Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(logic->composer()->text(), QStringLiteral("متن از جای دیگر"));
    QVERIFY(!logic->composer()->attachmentPending());

    // Emptied so that the last check can show that pasting a picture adds no text.
    field->setProperty("text", QString());
    QImage screenshot(64, 48, QImage::Format_ARGB32);
    screenshot.fill(Qt::cyan);
    QGuiApplication::clipboard()->setImage(screenshot);
    key(Qt::Key_V, Qt::ControlModifier);
    // The picture is turned into a pending attachment some time after the key, so it is waited
    // for. It is not sent until the student does so.
    QTRY_VERIFY(logic->composer()->attachmentPending());
    QTRY_VERIFY(find("pendingAttachment"));
    QCOMPARE(field->property("text").toString(), QString());
}

void QmlChatTest::picturesShowTheirPreview()
{
    openClassConversation();
    QQuickItem *list = find("messageList");
    const auto &rows = logic->timeline()->messages()->rows();
    // Ids from the portal are positive, so -1 still standing after the loop means that no picture
    // was found.
    qint64 pictureId = -1;
    for (const auto &row : rows) {
        if (jsonTextOr(jsonMember(jsonMember(row.record, "attachment"), "fileName"))
                .endsWith(QStringLiteral(".png")))
            pictureId = qint64(row.id);
    }
    QVERIFY(pictureId > 0);
    // As when the student scrolls up to it: the list no longer keeps to its end.
    list->setProperty("followEnd", false);
    // Mode 1 is ListView.Center, which puts the message in the middle, where its bubble is sure to
    // be built.
    QMetaObject::invokeMethod(list, "positionViewAtIndex",
                              Q_ARG(int, logic->timeline()->messages()->rowOf(double(pictureId))),
                              Q_ARG(int, 1));
    // Looks the bubble up on every call, because the list may rebuild it while the picture loads.
    // A hidden preview counts as none.
    const auto preview = [&]() -> QQuickItem * {
        QQuickItem *bubble = bubbles(list).value(pictureId);
        QQuickItem *image = bubble ? findQuickItem(bubble, QStringLiteral("picturePreview")) : nullptr;
        return image && image->isVisible() ? image : nullptr;
    };
    QTRY_VERIFY(preview());
    // Once the picture is ready it takes its width, up to a preview's.
    QTRY_COMPARE(preview()->property("status").toInt(), 1); // Image.Ready
    QTRY_VERIFY(preview()->width() > 100);
    QVERIFY(preview()->width() <= 240);
    // The other attachments stay file rows.
    for (QQuickItem *bubble : bubbles(list)) {
        if (bubble != bubbles(list).value(pictureId)) {
            QQuickItem *other = findQuickItem(bubble, QStringLiteral("picturePreview"));
            QVERIFY(!other || !other->isVisible());
        }
    }
}

// A voice message played by the real player (PulseAudio in the tests' session) is moved through by
// keyboard on its slider: in a right-to-left window Left goes forward and Right back, a second at
// a time, Page Up and Page Down ten, within the message.
void QmlChatTest::voiceSliderMovesByKeys()
{
    openClassConversation();
    QQuickItem *list = find("messageList");
    qint64 voiceId = -1;
    for (const auto &row : logic->timeline()->messages()->rows()) {
        if (jsonTextOr(jsonMember(jsonMember(row.record, "attachment"), "contentType"))
                .startsWith(QStringLiteral("audio/")))
            voiceId = qint64(row.id);
    }
    QVERIFY(voiceId > 0);
    list->setProperty("followEnd", false);
    QMetaObject::invokeMethod(list, "positionViewAtIndex",
                              Q_ARG(int, logic->timeline()->messages()->rowOf(double(voiceId))),
                              Q_ARG(int, 1));
    QTRY_VERIFY(bubbles(list).value(voiceId));
    QQuickItem *bubble = bubbles(list).value(voiceId);
    auto *tile = bubble->findChild<AttachmentTile *>();
    QVERIFY(tile);
    // The first tap also has to fetch and prepare the sound, hence the longer wait on the next
    // line.
    tile->handleTap(); // play
    QTRY_VERIFY_WITH_TIMEOUT(tile->prepared(), 10000);
    QTRY_VERIFY(tile->playing());
    // The steps below go up to 2000 ms, so the message has to be longer than that with some room
    // to spare.
    QTRY_VERIFY_WITH_TIMEOUT(tile->duration() > 2500, 5000);
    // Paused, the position moves only when a key or seek() moves it, so it can be compared with
    // fixed values.
    tile->handleTap(); // pause
    QTRY_VERIFY(!tile->playing());
    QQuickItem *slider = findQuickItem(bubble, QStringLiteral("voiceSlider"), true);
    QVERIFY(slider);
    slider->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(slider->hasActiveFocus());
    tile->seek(1000);
    QTRY_VERIFY(qAbs(tile->position() - 1000) < 100);

    // Each step starts where the one before it ended: from 1000 to 2000, back to 1000, to 2000, to
    // 1000, then to 0 and to the end. Changing the order changes the expected values.
    const struct
    {
        Qt::Key key;
        qint64 expected;
    } steps[] = {
        {Qt::Key_Left, 2000},  // forward, the way the message runs in this window
        {Qt::Key_Right, 1000}, // back
        {Qt::Key_Up, 2000},    // forward
        {Qt::Key_Down, 1000},  // back
        {Qt::Key_PageDown, 0}, // ten back, stopping at the start
        {Qt::Key_PageUp, -1},  // ten forward, stopping at the end
    };
    for (const auto &step : steps) {
        key(step.key);
        // The length of the message is known only at run time, so -1 in the table stands for it.
        // Page Up stops there because ten seconds from the start would go past the end.
        const qint64 expected = step.expected < 0 ? tile->duration() : step.expected;
        // The player does not seek to the exact millisecond. 150 ms is loose enough for that and
        // still far below the one second of a step, so a missed key is noticed.
        QTRY_VERIFY2(qAbs(tile->position() - expected) < 150,
                     qPrintable(QStringLiteral("%1 after key %2, not %3")
                                    .arg(tile->position())
                                    .arg(int(step.key), 0, 16)
                                    .arg(expected)));
        // Moving through a paused message must not start it again.
        QVERIFY(!tile->playing());
    }
    // The slider shows where the message is.
    QTRY_COMPARE(qRound64(slider->property("value").toReal()), qRound64(slider->property("to").toReal()));
}

namespace {
// Whether the system dialogs' libraries are loaded in this process (read from its memory map).
bool dialogLibrariesLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6QuickDialogs2");
}
} // namespace

// The file picker and its libraries are read when the student asks for a file, not with the
// conversation; it closes when the file comes some other way, and a cancelled picker says so.
void QmlChatTest::theFilePickerIsReadWhenAskedFor()
{
#ifdef Q_OS_LINUX
    if (dialogLibrariesLoaded())
        QSKIP("the dialogs' libraries were loaded by an earlier test of this process");
#endif
    openClassConversation();
    ConversationComposer *composer = logic->composer();
#ifdef Q_OS_LINUX
    QVERIFY(!dialogLibrariesLoaded());
#endif
    QVERIFY(!page->findChild<QObject *>(QStringLiteral("fileDialog")));

    composer->pickFile();
    QObject *picker = nullptr;
    QTRY_VERIFY((picker = page->findChild<QObject *>(QStringLiteral("fileDialog"))));
    QTRY_VERIFY(picker->property("visible").toBool());
    QCOMPARE(picker->property("title").toString(),
             logic->texts().value(QStringLiteral("pickTitle")).toString());
    QCOMPARE(picker->property("nameFilters").toStringList(), composer->fileFilters());
#ifdef Q_OS_LINUX
    QVERIFY(dialogLibrariesLoaded());
#endif
    // A file taken some other way closes the picker left open.
    composer->filePicked(QString());
    QVERIFY(!composer->preparingFile());
    QTRY_VERIFY(!picker->property("visible").toBool());

    // Asked again: the same picker opens again (where the student last was); cancelled, nothing
    // waits and nothing is attached.
    composer->pickFile();
    QTRY_VERIFY(picker->property("visible").toBool());
    QCOMPARE(page->findChildren<QObject *>(QStringLiteral("fileDialog")).size(), 1);
    QVERIFY(composer->preparingFile());
    QVERIFY(QMetaObject::invokeMethod(picker, "reject"));
    QTRY_VERIFY(!composer->preparingFile());
    QVERIFY(!composer->attachmentPending());
}

QTEST_MAIN(QmlChatTest)
#include "tst_qmlchat.moc"
