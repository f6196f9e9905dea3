#include "DemoPortal.h"
#include "RecordingLauncher.h"
#include "TestEnv.h"
#include "portal/ClassSessionsPage.h"

#include "QmlWatch.h"
#include "account/ProfilePage.h"
#include "account/SettingsPage.h"
#include "app/QmlPlugins.h"
#include "app/QuickItems.h"
#include "app/Startup.h"
#include "base/AppConfig.h"
#include "base/Navigator.h"
#include "base/Routes.h"
#include "base/Shortcuts.h"
#include "frame/KeyboardSupport.h"
#include "frame/LoadState.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"
#include "frame/Zoom.h"
#include "server/ApiClient.h"
#include "server/AppPreferences.h"
#include "server/OfflineStore.h"
#include "server/Session.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTextLayout>
#include <QtMath>
#include <QtTest>
#include <algorithm>
#include <functional>

using namespace zefamo;

namespace {

QString describe(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(nothing)");
    return QStringLiteral("%1 «%2» objectName=%3")
        .arg(QString::fromLatin1(item->metaObject()->className()), accessibleName(item), item->objectName());
}

// Whether `r` (window coordinates) lies inside the window and inside every clipping ancestor of `item`.
bool insideViewport(QQuickItem *item, QQuickWindow *window, QString *why)
{
    const QRectF r = KeyboardSupport::boundsIn(item, nullptr);
    const QRectF windowRect(0, 0, window->width(), window->height());
    auto contains = [](const QRectF &outer, const QRectF &inner) {
        return inner.left() >= outer.left() - 1 && inner.top() >= outer.top() - 1 &&
               inner.right() <= outer.right() + 1 && inner.bottom() <= outer.bottom() + 1;
    };
    // A text taller than the window (in a scroller of its own) shows at least a part.
    const bool tall = r.height() > windowRect.height() && r.intersects(windowRect);
    if (!tall && !contains(windowRect, r)) {
        *why = QStringLiteral("outside the window: %1,%2 %3x%4")
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height());
        return false;
    }
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->clip())
            continue;
        const QRectF clipRect = KeyboardSupport::boundsIn(p, nullptr);
        // A row wider or taller than its clipping list shows at least its start.
        const QRectF visible = r.intersected(clipRect);
        if (visible.isEmpty() ||
            (r.height() <= clipRect.height() && r.width() <= clipRect.width() && !contains(clipRect, r))) {
            *why = QStringLiteral("outside its clipping %1").arg(describe(p));
            return false;
        }
    }
    return true;
}

// A text as compared by ear: direction marks and isolates aside, spaces folded.
QString heard(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format && c != QChar(0x200C); });
    return text.simplified();
}

bool isControl(QAccessibleInterface *face)
{
    switch (face->role()) {
    case QAccessible::Button:
    case QAccessible::ListItem:
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
    case QAccessible::PageTab:
    case QAccessible::Grouping:
    case QAccessible::StaticText:
        return true;
    default:
        return false;
    }
}

bool ignoredByReaders(QQuickItem *item)
{
    const QQmlProperty ignored(item, QStringLiteral("Accessible.ignored"), qmlContext(item));
    return ignored.isValid() && ignored.read().toBool();
}

// Every shown text under `item` that is not inside another named control of its own.
void shownTexts(QQuickItem *item, QStringList &texts, bool top = true)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (!top) {
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
            face && isControl(face) && !face->text(QAccessible::Name).isEmpty() &&
            !item->inherits("QQuickText"))
            return;
    }
    // Icons are glyphs of the icon font, hidden from the reader on purpose.
    if (item->inherits("QQuickText") && !ignoredByReaders(item)) {
        // Line by line: a reader pauses where the name puts a comma.
        for (const QString &line : item->property("text").toString().split(u'\n')) {
            if (const QString text = heard(line); !text.isEmpty())
                texts.append(text);
        }
    }
    for (QQuickItem *child : item->childItems())
        shownTexts(child, texts, false);
}

// Rows and cards (named controls holding texts) whose name leaves out a text they show.
void unheard(QQuickItem *item, QQuickWindow *window, QStringList &problems)
{
    if (!item->isVisible())
        return;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    if (face && isControl(face) && !item->inherits("QQuickText")) {
        // What a reader says of it: the name, then the description.
        const QString name =
            heard(face->text(QAccessible::Name) + u' ' + face->text(QAccessible::Description));
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (!heard(face->text(QAccessible::Name)).isEmpty() &&
            r.intersects(QRectF(0, 0, window->width(), window->height()))) {
            QStringList texts;
            shownTexts(item, texts);
            for (const QString &text : texts) {
                if (!name.contains(text))
                    problems.append(QStringLiteral("«%1» shows «%2»").arg(name, text));
            }
        }
    }
    for (QQuickItem *child : item->childItems())
        unheard(child, window, problems);
}

// What the layout check looks at: shown texts and controls, with the part of each the window shows.
struct Shown
{
    QQuickItem *item;
    QRectF rect;          // the whole of it, in the window
    QRectF visible;       // the part its clipping ancestors let through
    QQuickItem *scroller; // the innermost list or page it scrolls with (or the toast), if any
    QString name;
};

bool isLayoutControl(QQuickItem *item)
{
    for (const char *kind :
         {"QQuickAbstractButton", "QQuickTextField", "QQuickTextArea", "QQuickSlider", "QQuickComboBox"}) {
        if (item->inherits(kind))
            return true;
    }
    return false;
}

void collectShown(QQuickItem *item, qreal opacity, QRectF clip, QQuickItem *scroller, QList<Shown> &out)
{
    opacity *= item->opacity();
    if (!item->isVisible() || opacity < 0.01 || item->objectName() == u"focusRing")
        return;
    const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Labels, and message bodies (selectable, so text editors).
    const bool text = (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) &&
                      !item->property("text").toString().trimmed().isEmpty();
    if (text || isLayoutControl(item)) {
        const QRectF r = text ? item->mapRectToScene(item->boundingRect()) : whole;
        const QRectF visible = r.intersected(clip);
        // Wholly out of sight: kept (with nothing visible) where it is beside the window rather than
        // above or below it, which only a list can put it.
        const bool beside = r.right() <= 0 || r.left() >= clip.right();
        if ((visible.width() > 0.5 && visible.height() > 0.5) || (beside && !scroller))
            out.append({item, r, visible, scroller,
                        heard(text ? item->property("text").toString() : accessibleName(item)).left(40)});
    }
    if (item->clip())
        clip = clip.intersected(whole);
    // A list moves its rows under what stands still; the toast floats over everything.
    if (item->inherits("QQuickFlickable") || item->objectName() == u"toast")
        scroller = item;
    for (QQuickItem *child : item->childItems())
        collectShown(child, opacity, clip, scroller, out);
}

// The item above the window's content that holds its dialogs, sheets and tooltips.
QQuickItem *overlayOf(QQuickWindow *window)
{
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (child->inherits("QQuickOverlay"))
            return child;
    }
    return nullptr;
}

bool isAncestor(QQuickItem *ancestor, QQuickItem *item)
{
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// Nothing shown sticks out of the window or is cut by an edge it cannot be scrolled past, and no two
// texts or controls that move together lie over each other. Content scrolled under a fixed bar is
// the one overlap a screen means.
QStringList layoutProblems(QQuickWindow *window)
{
    QList<Shown> shown;
    QQuickItem *root = window->contentItem();
    const QRectF windowRect(0, 0, window->width(), window->height());
    // Under an open dialog or sheet only it is looked at: the page beneath is dimmed.
    QQuickItem *overlayItem = overlayOf(window);
    bool popupOpen = false;
    if (overlayItem) {
        for (QQuickItem *child : overlayItem->childItems())
            popupOpen = popupOpen || (child->isVisible() && child->objectName() != u"focusRing" &&
                                      child->inherits("QQuickPopupItem"));
    }
    collectShown(popupOpen ? overlayItem : root, 1.0, windowRect, nullptr, shown);
    QStringList problems;
    auto where = [](const Shown &s) {
        return QStringLiteral("%1 «%2» at %3,%4 %5×%6")
            .arg(QString::fromLatin1(s.item->metaObject()->className()), s.name)
            .arg(s.rect.x(), 0, 'f', 0)
            .arg(s.rect.y(), 0, 'f', 0)
            .arg(s.rect.width(), 0, 'f', 0)
            .arg(s.rect.height(), 0, 'f', 0);
    };
    for (const Shown &s : shown) {
        // Cut by a clipping edge or the window's: only where it can be scrolled into view.
        const bool cutSideways = s.visible.width() < s.rect.width() - 1.5;
        const bool cutDownwards = s.visible.height() < s.rect.height() - 1.5;
        auto scrolls = [&](bool sideways) {
            for (QQuickItem *p = s.item->parentItem(); p; p = p->parentItem()) {
                // A text in a scroll view is read by scrolling it.
                if (p->inherits("QQuickScrollView"))
                    return true;
                if (!p->inherits("QQuickFlickable"))
                    continue;
                qreal content = p->property(sideways ? "contentWidth" : "contentHeight").toReal();
                // A scroll view that sizes its content by what it holds leaves these unset.
                if (content < 0) {
                    const QRectF held = p->property("contentItem").value<QQuickItem *>()->childrenRect();
                    content = sideways ? held.width() : held.height();
                }
                const qreal extent = sideways ? p->width() : p->height();
                if (content > extent + 0.5)
                    return true;
            }
            return false;
        };
        // A text elided on purpose shows its start; a text cut by an edge does not.
        if ((cutSideways && !scrolls(true)) || (cutDownwards && !scrolls(false)))
            problems.append(QStringLiteral("cut off: ") + where(s));
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const Shown &a = shown.at(i);
            const Shown &b = shown.at(j);
            if (a.scroller != b.scroller || isAncestor(a.item, b.item) || isAncestor(b.item, a.item))
                continue;
            const QRectF both = a.visible.intersected(b.visible);
            if (both.width() > 2 && both.height() > 2)
                problems.append(QStringLiteral("overlap: ") + where(a) + QStringLiteral(" and ") + where(b));
        }
    }
    return problems;
}
// What is still wrong with the layout once it has settled: it is looked at after each drawn frame
// until nothing is wrong twice in a row, for up to five seconds. A screen still moving (a page sliding
// in, rows laid out again for a new size, a slow machine) gets its frames, and a layout right for one
// frame on its way to a wrong one does not pass; what stays wrong is reported, as last seen.
QStringList settledLayoutProblems(QQuickWindow *window)
{
    QElapsedTimer waited;
    waited.start();
    QStringList problems;
    int frames = 0;
    int clean = 0;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    for (;;) {
        // At least two new frames before each look: the first may still be the old layout's.
        const int seen = frames;
        const auto drawn = [&] {
            window->update();
            return frames >= seen + 2;
        };
        if (!QTest::qWaitFor(drawn, 5000)) {
            problems = QStringList{QStringLiteral("no frame drawn")};
            break;
        }
        QTest::qWait(100);
        problems = layoutProblems(window);
        clean = problems.isEmpty() ? clean + 1 : 0;
        if (clean == 2 || waited.elapsed() > 5000)
            break;
    }
    QObject::disconnect(connection);
    return problems;
}
} // namespace

// Every screen by keyboard alone: Tab visits only visible, named controls inside the viewport, and
// Enter and Space activate.
class KeyboardTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QmlWatch::install();
        setUpApplication(*qGuiApp);
    }
    void init()
    {
        // ctest runs the keyboard's tests and the layouts at every size as separate parts
        // (ZEFAMO_KEYBOARD_PART: keys, zoom or hostile); run by hand, every test runs.
        const QString part = qEnvironmentVariable("ZEFAMO_KEYBOARD_PART");
        const QByteArray function = QTest::currentTestFunction();
        const bool layouts = function == "layoutHoldsAtEveryZoom";
        const bool sizes = layouts || function == "zoomKeysStepAndAreKeptForTheComputer" ||
                           function == "settingsPageStepsTheSize";
        if ((part == u"keys" && sizes) || (part == u"zoom" && !sizes) || (part == u"hostile" && !layouts))
            QSKIP("run in another part");
        QmlWatch::problems().clear();
        hostileSample = false;
        // A portal of its own for each row: a recovery code sent by one row never holds back the next.
        portalHolder = std::make_unique<DemoPortal>();
        port = portal().listen(0);
        QVERIFY(port);
        env = std::make_unique<TestEnv>();
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    void cleanup()
    {
        engine.reset();
        Zoom::instance().setPercent(100);
        env.reset();
        QVERIFY2(QmlWatch::problems().isEmpty(), qPrintable(QmlWatch::problems().join('\n')));
    }

    void tabWalk_data();
    void tabWalk();
    void screenReaderHearsWhatIsShown_data() { tabWalk_data(); }
    void screenReaderHearsWhatIsShown();
    void enterAndSpaceOpenAClassFromTheDashboard_data();
    void enterAndSpaceOpenAClassFromTheDashboard();
    void escapeAndAltLeftGoBack();
    void fileThatCouldRunCodeAsksByKeyboard();
    void controlShortcutsSwitchTabsAndF5Reloads();
    void tabSwitchLandsInSightAndKeepsThePlace();
    void inViewIsWhatScrollingLeavesAlone_data();
    void inViewIsWhatScrollingLeavesAlone();
    void removalQuestionsTakeTheKeyboard_data();
    void removalQuestionsTakeTheKeyboard();
    void focusRingFollowsKeyboardOnly();
    void toastStandsAboveAnOpenSheet();
    void catalogueRowsChangeInPlace();
    void dateStripKeepsItsPlaceAndFocus();
    void layoutHoldsAtEveryZoom_data();
    void layoutHoldsAtEveryZoom();
    void zoomKeysStepAndAreKeptForTheComputer();
    void settingsPageStepsTheSize();
    void downloadedFilesGoByKeyboard();
    void licenceIsReadByKeyboard_data();
    void licenceIsReadByKeyboard();
    void keyNamesReadLeftToRight();

private:
    void signIn()
    {
        const Json answer = runTask(ApiClient().login(QStringLiteral("sara"), QStringLiteral("zefa1234")));
        runTask(Session::save(jsonTextOr(answer["token"]), answer["user"]));
    }
    void load(int width = 1100, int height = 760)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        setUpEngine(*engine);
        engine->load(mainQmlUrl());
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        window->resize(width, height);
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QQuickItem *find(const char *name)
    {
        return findQuickItem(window->contentItem(), QString::fromLatin1(name), true);
    }
    QObject *logicOf(const char *name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("logic").value<QObject *>() : nullptr;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window, k, mods); }
    // Opens the screen named by a row of the table and waits until `ready` shows.
    void open(const QString &screen);

    std::unique_ptr<DemoPortal> portalHolder;
    bool hostileSample = false;
    DemoPortal &portal() { return *portalHolder; }
    quint16 port = 0;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

void KeyboardTest::open(const QString &screen)
{
    Navigator &nav = StudentApp::studentNavigatorKey();
    if (screen == u"login") {
        QTRY_VERIFY(find("loginScreen"));
        return;
    }
    if (screen.startsWith(u"recovery")) {
        QTRY_VERIFY(find("loginScreen"));
        QMetaObject::invokeMethod(logicOf("loginScreen"), "openRecovery");
        QTRY_VERIFY(find("recoveryUserName"));
        if (screen == u"recovery code") {
            QObject *logic = logicOf("passwordRecoveryPage");
            logic->setProperty("userName", QStringLiteral("reza"));
            logic->setProperty("mobile", QStringLiteral("09351112233"));
            QMetaObject::invokeMethod(logic, "sendCode");
            QTRY_COMPARE(logic->property("step").toInt(), 1);
            QTRY_VERIFY(!logic->property("busy").toBool());
        }
        QTest::qWait(400);
        return;
    }
    QTRY_VERIFY(find("studentShell"));
    QObject *shell = logicOf("studentShell");
    if (screen == u"home") {
        QTRY_VERIFY(find("classStrip"));
        QTRY_VERIFY(find("courseStrip"));
    } else if (screen == u"my courses") {
        shell->setProperty("currentIndex", 1);
        QTRY_VERIFY(find("courseList"));
    } else if (screen == u"catalogue") {
        shell->setProperty("currentIndex", 2);
        QTRY_VERIFY(find("courseList"));
    } else if (screen == u"history") {
        shell->setProperty("currentIndex", 3);
        QTRY_VERIFY(find("historyList"));
    } else if (screen == u"classes") {
        nav.push(QStringLiteral("ClassesPage"));
        QTRY_VERIFY(find("classList"));
    } else if (screen == u"class") {
        QTRY_VERIFY(find("classStrip"));
        QMetaObject::invokeMethod(logicOf("homeTab"), "openClass", Q_ARG(int, 0));
        QTRY_VERIFY(find("learningFileTile"));
    } else if (screen == u"sessions") {
        nav.push(QStringLiteral("ClassSessionsPage"),
                 {{QStringLiteral("classId"), 501}, {QStringLiteral("className"), QStringLiteral("پایتون")}});
        if (hostileSample) {
            // Its dates name no day the portal knows: the page shows its strip and an error below.
            QTRY_VERIFY(find("dateStrip"));
            QTRY_VERIFY(find("noSessionDetail"));
        } else {
            QTRY_VERIFY(find("sessionDetail"));
            QTRY_VERIFY(find("taskCard"));
        }
    } else if (screen == u"course") {
        nav.push(
            QStringLiteral("CourseDetailPage"),
            {{QStringLiteral("courseId"), 31}, {QStringLiteral("courseTitle"), QStringLiteral("پایتون")}});
        QTRY_VERIFY(find("learningFileTile"));
    } else if (screen == u"attendance") {
        nav.push(QStringLiteral("StudentAttendancePage"));
        QTRY_VERIFY(find("attendanceList"));
    } else if (screen == u"notifications") {
        nav.push(QStringLiteral("StudentNotificationsPage"));
        QTRY_VERIFY(find("notificationList"));
    } else if (screen == u"menu") {
        QMetaObject::invokeMethod(find("shellAppBar"), "menu");
        QTRY_VERIFY(find("menuRow0"));
    } else if (screen == u"chats") {
        QMetaObject::invokeMethod(shell, "openMenuRow", Q_ARG(int, 0));
        QTRY_VERIFY(find("conversation0"));
    } else if (screen == u"direct") {
        QMetaObject::invokeMethod(shell, "openMenuRow", Q_ARG(int, 1));
        QTRY_VERIFY(find("recipient0"));
    } else if (screen == u"conversation" || screen == u"members") {
        nav.push(QStringLiteral("ChatRoom"),
                 {{QStringLiteral("classId"), 501}, {QStringLiteral("className"), QStringLiteral("پایتون")}});
        QTRY_VERIFY(find("messageList") && find("messageList")->isVisible());
        if (screen == u"members") {
            QQuickItem *page = find("conversationPage");
            QTRY_VERIFY(page->property("logic")
                            .value<QObject *>()
                            ->property("members")
                            .value<QObject *>()
                            ->property("count")
                            .toInt() > 0);
            QMetaObject::invokeMethod(page, "showMembers");
            QTRY_VERIFY(find("memberList") && find("memberList")->isVisible());
        }
    } else if (screen == u"profile" || screen == u"licences") {
        QMetaObject::invokeMethod(shell, "openProfile");
        QTRY_VERIFY(find("logoutButton"));
        if (screen == u"licences") {
            QTest::qWait(400);
            QMetaObject::invokeMethod(find("privacyRow"), "clicked");
            QTRY_VERIFY(find("licenceText") && find("licenceText")->isVisible());
        }
    } else if (screen == u"settings") {
        QMetaObject::invokeMethod(shell, "openProfile");
        QTRY_VERIFY(find("logoutButton"));
        QTest::qWait(400);
        Routes::openSettings();
        QTRY_VERIFY(find("notificationsSwitch"));
    } else if (screen == u"downloaded files") {
        // Two files downloaded before, one with a long name.
        OfflineStore::keepBytes(QStringLiteral("/api/chat/attachments/1/download"),
                                QStringLiteral("jozve-fasl-2.pdf"), QByteArray("%PDF-1.4 notes"));
        OfflineStore::keepBytes(
            QStringLiteral("/api/chat/attachments/2/download"),
            QStringLiteral(
                "تمرین‌های جلسهٔ دوازدهم برنامه‌نویسی پایتون با پاسخ‌های کامل.txt"),
            QByteArray("answers"));
        QMetaObject::invokeMethod(shell, "openProfile");
        QTRY_VERIFY(find("logoutButton"));
        QTest::qWait(400);
        Routes::openDownloadedFiles();
        QTRY_VERIFY(find("downloadedFileList") && find("downloadedFileList")->isVisible());
    } else if (screen == u"change password") {
        QMetaObject::invokeMethod(shell, "openProfile");
        QTRY_VERIFY(find("logoutButton"));
        QTest::qWait(400);
        QMetaObject::invokeMethod(logicOf("profilePage"), "openChangePassword");
        QTRY_VERIFY(find("savePasswordButton"));
    } else if (screen == u"direct conversation") {
        nav.push(QStringLiteral("DirectChatPage"),
                 {{QStringLiteral("recipientType"), QStringLiteral("teacher")},
                  {QStringLiteral("recipientId"), 201},
                  {QStringLiteral("name"), QStringLiteral("استاد")}});
        QTRY_VERIFY(find("messageList") && find("messageList")->isVisible());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown screen ") + screen));
    }
    QTest::qWait(400); // page transitions end
}

void KeyboardTest::tabWalk_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minimumStops");
    QTest::newRow("login") << "login" << 1100 << 5;
    QTest::newRow("home, wide") << "home" << 1100 << 8;
    QTest::newRow("home, narrow") << "home" << 420 << 8;
    QTest::newRow("my courses") << "my courses" << 1100 << 6;
    QTest::newRow("catalogue") << "catalogue" << 420 << 6;
    QTest::newRow("history") << "history" << 1100 << 6;
    QTest::newRow("classes") << "classes" << 420 << 4;
    QTest::newRow("class") << "class" << 420 << 4;
    QTest::newRow("sessions") << "sessions" << 420 << 6;
    QTest::newRow("course") << "course" << 1100 << 3;
    QTest::newRow("attendance") << "attendance" << 420 << 2;
    QTest::newRow("notifications") << "notifications" << 420 << 2;
    QTest::newRow("menu") << "menu" << 420 << 2;
    QTest::newRow("class conversations") << "chats" << 420 << 2;
    QTest::newRow("direct recipients") << "direct" << 1100 << 2;
    QTest::newRow("class conversation") << "conversation" << 420 << 5;
    QTest::newRow("direct conversation") << "direct conversation" << 1100 << 3;
    QTest::newRow("members sheet") << "members" << 420 << 1;
    QTest::newRow("recovery, account") << "recovery" << 420 << 4;
    QTest::newRow("recovery, code") << "recovery code" << 1100 << 4;
    QTest::newRow("profile") << "profile" << 420 << 6;
    QTest::newRow("settings") << "settings" << 420 << 6;
    QTest::newRow("downloaded files") << "downloaded files" << 420 << 3;
    QTest::newRow("change password") << "change password" << 420 << 6;
    QTest::newRow("licences") << "licences" << 1100 << 8;
}

// What a screen reader hears on a row or card holds every text shown on it.
void KeyboardTest::screenReaderHearsWhatIsShown()
{
    QFETCH(QString, screen);
    QFETCH(int, width);
    if (screen != u"login" && !screen.startsWith(u"recovery"))
        signIn();
    load(width, 800);
    open(screen);
    QStringList problems;
    unheard(window->contentItem(), window, problems);
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    // States and counts are heard too: whether a notification is read, and the absences.
    if (screen == u"notifications") {
        const QString first = accessibleName(find("notification0"));
        QVERIFY2(first.endsWith(QStringLiteral("خوانده‌نشده")) ||
                     first.endsWith(QStringLiteral("خوانده‌شده")),
                 qPrintable(first));
    }
    if (screen == u"attendance")
        QVERIFY(accessibleName(find("absenceSummary"))
                    .startsWith(QStringLiteral("تعداد غیبت‌ها: ")));
}

void KeyboardTest::tabWalk()
{
    QFETCH(QString, screen);
    QFETCH(int, width);
    QFETCH(int, minimumStops);
    if (screen != u"login" && !screen.startsWith(u"recovery"))
        signIn();
    load(width, 800);
    open(screen);
    if (screen == u"login") // the cursor starts in the user name field
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), QStringLiteral("نام کاربری"));

    QList<QQuickItem *> seen;
    QStringList trail;
    bool cameRound = false;
    for (int stop = 0; stop < 80; ++stop) {
        key(Qt::Key_Tab);
        QTest::qWait(30);
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY2(focused, qPrintable(QStringLiteral("Tab left nothing focused after ") +
                                     trail.join(QStringLiteral(" → "))));
        if (!seen.isEmpty() && focused == seen.constFirst()) {
            cameRound = true;
            break;
        }
        if (seen.contains(focused))
            QFAIL(
                qPrintable(QStringLiteral("the Tab order loops inside the screen at ") + describe(focused)));
        seen.append(focused);
        trail.append(accessibleName(focused));
        const QString where = describe(focused);
        QVERIFY2(KeyboardSupport::marksFocus(focused),
                 qPrintable(QStringLiteral("focus on a non-control: ") + where));
        QVERIFY2(!accessibleName(focused).trimmed().isEmpty(),
                 qPrintable(QStringLiteral("unnamed stop: ") + where));
        QVERIFY2(focused->isVisible() && focused->opacity() > 0,
                 qPrintable(QStringLiteral("invisible stop: ") + where));
        QTest::qWait(200); // scrolling into view
        QString why;
        QVERIFY2(insideViewport(focused, window, &why), qPrintable(where + QStringLiteral(": ") + why));
        // The ring marks it.
        QQuickItem *ring = findQuickItem(window->contentItem(), QStringLiteral("focusRing"));
        QVERIFY(ring);
        QTRY_VERIFY2(ring->isVisible(), qPrintable(where));
    }
    // A screen is a short round of stops: a list that became one stop per row never comes round.
    QVERIFY2(cameRound, qPrintable(QStringLiteral("the Tab walk did not come round in 80 stops: ") +
                                   trail.join(QStringLiteral(" → "))));
    QVERIFY2(seen.size() >= minimumStops, qPrintable(trail.join(QStringLiteral(" → "))));
    qInfo().noquote() << screen << ":" << trail.join(QStringLiteral(" → "));

    // Shift+Tab goes back the same way.
    if (seen.size() > 2) {
        QQuickItem *last = window->activeFocusItem();
        key(Qt::Key_Backtab);
        QTRY_COMPARE(window->activeFocusItem(),
                     seen.constLast() == last ? seen.at(seen.size() - 2) : seen.constLast());
    }
}

void KeyboardTest::enterAndSpaceOpenAClassFromTheDashboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void KeyboardTest::enterAndSpaceOpenAClassFromTheDashboard()
{
    QFETCH(int, key);
    signIn();
    load();
    open(QStringLiteral("home"));
    // Tab until a class card has the focus, then move to the second one with the arrow keys.
    QQuickItem *card = nullptr;
    for (int i = 0; i < 20 && !card; ++i) {
        this->key(Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (focused && focused->objectName() == u"classCard")
            card = focused;
    }
    QVERIFY(card);
    this->key(Qt::Key_Left); // the next card in a right-to-left strip
    QTRY_VERIFY(window->activeFocusItem() != card);
    const QString name = accessibleName(window->activeFocusItem());
    QVERIFY2(name.startsWith(QStringLiteral("طراحی وب")), qPrintable(name));
    this->key(Qt::Key(key));
    QTRY_VERIFY(find("classDetailPage"));
    QTRY_COMPARE(StudentApp::studentNavigatorKey().routes().constLast(), QStringLiteral("ClassDetailPage"));
    QTRY_VERIFY(find("learningFileTile"));
}

// A learning file the portal names a batch file: Enter on its row asks instead of opening; the
// dialog's default button (focused) keeps it closed, and Escape closes the dialog, not the page.
void KeyboardTest::fileThatCouldRunCodeAsksByKeyboard()
{
    RecordingLauncher launcher;
    signIn();
    load();
    open(QStringLiteral("class"));
    QQuickItem *row = find("learningFileTile");
    QObject *tile = row->property("logic").value<QObject *>();
    Json record = parseJson(tile->property("recordJson").toString().toUtf8());
    record["fileName"] = "تمرین.bat";
    tile->setProperty("recordJson", QString::fromStdString(record.dump()));
    QVERIFY(tile->property("runsCode").toBool());
    QVERIFY(accessibleName(row).contains(
        QStringLiteral("این نوع فایل می‌تواند برنامه اجرا کند")));
    QObject *held = tile->property("held").value<QObject *>();

    for (const Qt::Key close : {Qt::Key_Return, Qt::Key_Escape}) {
        row->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        QTRY_VERIFY(find("keepRiskyFile"));
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(),
                     QStringLiteral("keepRiskyFile"));
        QVERIFY(find("riskyFileMessage")->property("text").toString().contains(QStringLiteral("تمرین.bat")));
        QVERIFY(held->property("active").toBool());
        key(close);
        QTRY_VERIFY(!find("keepRiskyFile"));
        QTRY_VERIFY(!held->property("active").toBool());
        QVERIFY(find("classDetailPage"));
    }
    QVERIFY(launcher.opened.isEmpty());

    // Saved instead: the folder picker (read only now) takes the file into the folder chosen.
    QTemporaryDir folder;
    row->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    QTRY_VERIFY(find("saveRiskyFile"));
    QTRY_VERIFY(find("keepRiskyFile") && find("keepRiskyFile")->hasActiveFocus());
    key(Qt::Key_Tab);
    QTRY_VERIFY(find("saveRiskyFile")->hasActiveFocus());
    key(Qt::Key_Return);
    // The file's dialog, above its buttons.
    QObject *dialog = find("saveRiskyFile");
    while (dialog && dialog->objectName() != u"riskyFileDialog")
        dialog = dialog->parent();
    QVERIFY(dialog);
    QObject *picker = nullptr;
    QTRY_VERIFY((picker = dialog->findChild<QObject *>(QStringLiteral("riskyFileFolder"))) &&
                picker->property("visible").toBool());
    QCOMPARE(picker->property("title").toString(), held->property("saveName").toString());
    // The file's dialog waits behind the picker, still holding the file; the picker cancelled, it
    // is back on its save button.
    QVERIFY(held->property("active").toBool());
    QVERIFY(QMetaObject::invokeMethod(picker, "reject"));
    QTRY_VERIFY(find("saveRiskyFile") && find("saveRiskyFile")->hasActiveFocus());
    QVERIFY(held->property("active").toBool());
    // Asked again, the same picker opens; a folder chosen takes the file.
    key(Qt::Key_Return);
    QTRY_VERIFY(picker->property("visible").toBool());
    QCOMPARE(dialog->findChildren<QObject *>(QStringLiteral("riskyFileFolder")).size(), 1);
    picker->setProperty("selectedFolder", QUrl::fromLocalFile(folder.path()));
    QVERIFY(QMetaObject::invokeMethod(picker, "accept"));
    QTRY_VERIFY(!find("keepRiskyFile"));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("تمرین.bat"))));
    QVERIFY(!held->property("active").toBool());
    QVERIFY(launcher.opened.isEmpty());
}

void KeyboardTest::escapeAndAltLeftGoBack()
{
    signIn();
    load();
    open(QStringLiteral("notifications"));
    key(Qt::Key_Escape);
    QTRY_VERIFY(!find("notificationsPage"));
    QCOMPARE(StudentApp::studentNavigatorKey().routes().size(), 1);
    open(QStringLiteral("attendance"));
    key(Qt::Key_Left, Qt::AltModifier);
    QTRY_VERIFY(!find("attendancePage"));
    // Escape on the shell itself goes nowhere; with the menu open it closes the menu only. The menu
    // opens with its first row in focus, and Down goes to the next.
    open(QStringLiteral("menu"));
    QTRY_VERIFY(window->activeFocusItem() &&
                window->activeFocusItem()->objectName() == QLatin1String("menuRow0"));
    key(Qt::Key_Down);
    QTRY_VERIFY(window->activeFocusItem() &&
                window->activeFocusItem()->objectName() == QLatin1String("menuRow1"));
    key(Qt::Key_Escape);
    QTRY_VERIFY(!find("menuRow0"));
    QCOMPARE(StudentApp::studentNavigatorKey().routes().size(), 1);
    key(Qt::Key_Escape);
    QTest::qWait(100);
    QVERIFY(find("studentShell"));
}

void KeyboardTest::tabSwitchLandsInSightAndKeepsThePlace()
{
    signIn();
    load(1100, 520);
    open(QStringLiteral("home"));
    QQuickItem *list = find("homeList");
    QVERIFY(list);
    QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 100);
    // Scrolled down, the dashboard's first controls out of view above.
    const qreal bottom = list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", bottom);
    QQuickItem *seeAll = find("seeAllButton");
    QVERIFY(seeAll);
    QVERIFY(seeAll->mapToItem(list, QPointF(0, seeAll->height())).y() < 0);
    // The keyboard on the page itself, as after a switch while it loaded.
    find("homeTab")->forceActiveFocus(Qt::TabFocusReason);
    const qreal place = list->property("contentY").toReal();
    key(Qt::Key_2, Qt::ControlModifier);
    QTRY_VERIFY(find("myCoursesTab") && find("myCoursesTab")->isVisible());
    key(Qt::Key_1, Qt::ControlModifier);
    QTRY_VERIFY(find("homeTab")->isVisible());
    QQuickItem *focused = window->activeFocusItem();
    bool onStop = false; // a control of the page (or a list holding its current row), not the page
    for (QQuickItem *up = focused; up && up != find("homeTab"); up = up->parentItem())
        onStop = onStop || up->activeFocusOnTab();
    QVERIFY2(onStop, qPrintable(focused ? focused->objectName() : QString()));
    const QPointF middle = focused->mapToItem(list, QPointF(focused->width() / 2, focused->height() / 2));
    QVERIFY2(middle.y() >= 0 && middle.y() <= list->height(), qPrintable(focused->objectName()));
    QCOMPARE(list->property("contentY").toReal(), place);
}

void KeyboardTest::inViewIsWhatScrollingLeavesAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inView");
    QTest::addColumn<bool>("scrolls");
    // A strip that does not clip, narrower than the page and scrolled: its first chip still lies on
    // the page, but taking the keyboard would scroll the strip back to it.
    QTest::newRow("chip left of an unclipped strip's view") << "chip0" << false << true;
    QTest::newRow("chip whole in the strip's view") << "chip1" << true << false;
    QTest::newRow("chip past the strip's end") << "chip2" << false << true;
    QTest::newRow("row touching a list's bottom edge") << "row1" << true << false;
    QTest::newRow("row below a list's view") << "row2" << false << true;
    QTest::newRow("whole inside a clipping box") << "held" << true << false;
    QTest::newRow("cut by a clipping box") << "cut" << false << false;
    QTest::newRow("past the page's corner") << "beyond" << false << false;
    QTest::newRow("plainly on the page") << "plain" << true << false;
    // A strip inside a list (the dashboard's rows of cards), neither clipping: the list must scroll
    // to show a strip it has scrolled past, the strip to show a chip past its end.
    QTest::newRow("strip in a list scrolled past it") << "upper0" << false << true;
    QTest::newRow("chip whole in a strip in view in a list") << "lower0" << true << false;
    QTest::newRow("chip past the end of a strip in a list") << "lower2" << false << true;
}

// Whether a control is in view is asked before moving the keyboard to it: the answer is yes exactly
// when it shows whole and taking the focus would scroll nothing.
void KeyboardTest::inViewIsWhatScrollingLeavesAlone()
{
    QFETCH(QString, name);
    QFETCH(bool, inView);
    QFETCH(bool, scrolls);
    QQmlEngine qml;
    QQmlComponent component(&qml);
    component.setData(R"(
import QtQuick
Item {
    width: 600; height: 300
    Flickable {
        objectName: "strip"
        x: 200; width: 200; height: 60
        contentWidth: 600; contentHeight: 60; contentX: 150
        Row { Repeater { model: 4; Rectangle { objectName: "chip" + index; width: 150; height: 60 } } }
    }
    Flickable {
        objectName: "list"
        x: 400; y: 100; width: 200; height: 100; clip: true
        contentWidth: 200; contentHeight: 400
        Column { Repeater { model: 4; Rectangle { objectName: "row" + index; width: 200; height: 50 } } }
    }
    Item {
        x: 0; y: 100; width: 100; height: 60; clip: true
        Rectangle { objectName: "held"; width: 50; height: 60 }
        Rectangle { objectName: "cut"; x: 50; width: 100; height: 60 }
    }
    Rectangle { objectName: "beyond"; x: 550; y: 250; width: 100; height: 40 }
    Rectangle { objectName: "plain"; y: 200; width: 100; height: 40 }
    Flickable {
        objectName: "outer"
        x: 120; y: 160; width: 260; height: 80
        contentWidth: 260; contentHeight: 300; contentY: 100
        Column {
            Flickable {
                objectName: "upperStrip"
                width: 260; height: 60; contentWidth: 600; contentHeight: 60
                Row { Repeater { model: 4; Rectangle { objectName: "upper" + index; width: 150; height: 60 } } }
            }
            Item { width: 1; height: 40 }
            Flickable {
                objectName: "lowerStrip"
                width: 260; height: 60; contentWidth: 600; contentHeight: 60
                Row { Repeater { model: 4; Rectangle { objectName: "lower" + index; width: 130; height: 60 } } }
            }
        }
    }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *page = qobject_cast<QQuickItem *>(root.get());
    QQuickItem *item = findQuickItem(page, name, true);
    QVERIFY(item);
    auto places = [&] {
        QList<qreal> at;
        for (const char *flickable : {"strip", "list", "outer", "upperStrip", "lowerStrip"}) {
            QQuickItem *f = findQuickItem(page, QString::fromLatin1(flickable), true);
            at << f->property("contentX").toReal() << f->property("contentY").toReal();
        }
        return at;
    };
    const QList<qreal> before = places();
    QCOMPARE(KeyboardSupport::inView(item, page), inView);
    QCOMPARE(places(), before); // asking moves nothing
    KeyboardSupport::ensureVisible(item);
    QCOMPARE(places() != before, scrolls);
}

void KeyboardTest::removalQuestionsTakeTheKeyboard_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("text");
    QTest::newRow("a course of my courses") << "my courses"
                                            << "removalDialog"
                                            << "cancelRemoval"
                                            << "confirmRemoval"
                                            << "removalQuestion";
    QTest::newRow("every downloaded file") << "downloaded files"
                                           << "removeAllDialog"
                                           << "cancelRemoveAll"
                                           << "confirmRemoveAll"
                                           << "removeAllQuestion";
}

// A question that removes something takes the keyboard as it opens, on the answer that keeps it;
// Escape closes it as that answer. Shown over the window, it reads right to left: its text from
// the right, its answers in reading order.
void KeyboardTest::removalQuestionsTakeTheKeyboard()
{
    QFETCH(QString, screen);
    QFETCH(QString, dialog);
    QFETCH(QString, keep);
    QFETCH(QString, remove);
    QFETCH(QString, text);
    signIn();
    load();
    open(screen);
    QObject *question = nullptr;
    QTRY_VERIFY((question = window->findChild<QObject *>(dialog)));
    QMetaObject::invokeMethod(question, "open");
    QTRY_VERIFY(question->property("opened").toBool());
    QTRY_VERIFY(window->activeFocusItem());
    QQuickItem *keeping = window->activeFocusItem();
    QCOMPARE(keeping->objectName(), keep);
    QQuickItem *removing = findQuickItem(window->contentItem(), remove, true);
    QVERIFY(removing);
    QVERIFY(keeping->mapToScene(QPointF(0, 0)).x() > removing->mapToScene(QPointF(0, 0)).x());
    QQuickItem *questionText = findQuickItem(window->contentItem(), text, true);
    QVERIFY(questionText);
    QCOMPARE(questionText->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    key(Qt::Key_Escape);
    QTRY_VERIFY(!question->property("visible").toBool());
}

void KeyboardTest::controlShortcutsSwitchTabsAndF5Reloads()
{
    signIn();
    load();
    open(QStringLiteral("home"));
    QObject *shell = logicOf("studentShell");
    // From inside a page, the keyboard goes with the student to the tab shown, never staying on
    // the hidden one's rows.
    const auto inside = [](QQuickItem *item, const char *name) {
        for (; item; item = item->parentItem()) {
            if (item->objectName() == QLatin1String(name))
                return true;
        }
        return false;
    };
    // On one of the page's own stops (a control, or a list whose current row holds the focus), not
    // on the page itself.
    const auto onStop = [](QQuickItem *item, const char *page) {
        bool stop = false;
        for (; item; item = item->parentItem()) {
            if (item->objectName() == QLatin1String(page))
                return stop;
            stop = stop || item->activeFocusOnTab();
        }
        return false;
    };
    for (int step = 0; step < 40 && !inside(window->activeFocusItem(), "homeTab"); ++step)
        key(Qt::Key_Tab);
    QVERIFY(inside(window->activeFocusItem(), "homeTab"));
    const char *const pages[] = {"homeTab", "myCoursesTab", "catalogueTab", "historyTab"};
    for (int tab : {4, 2, 3, 1}) {
        key(Qt::Key(Qt::Key_0 + tab), Qt::ControlModifier);
        QTRY_COMPARE(shell->property("currentIndex").toInt(), tab - 1);
        QVERIFY2(inside(window->activeFocusItem(), pages[tab - 1]),
                 qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString()));
        QVERIFY(window->activeFocusItem()->isVisible());
        // The dashboard, shown before, has its controls: the keyboard lands on the first, in sight.
        if (tab == 1)
            QVERIFY(onStop(window->activeFocusItem(), pages[tab - 1]));
        // Once the page has its rows, Tab goes on into them, not to the top of the window.
        QObject *logic = logicOf(pages[tab - 1]);
        QVERIFY(logic);
        QTRY_COMPARE(logic->property("state").toInt(), int(Load::Ready));
        QTRY_VERIFY(
            onStop(find(pages[tab - 1])->nextItemInFocusChain(true), pages[tab - 1])); // its rows drawn
        key(Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY2(inside(focused, pages[tab - 1]), qPrintable(focused ? focused->objectName() : QString()));
        QVERIFY(onStop(focused, pages[tab - 1]) && focused->isVisible());
    }
    // From the page itself (where a switch to a page still loading leaves the keyboard), Tab goes
    // into the page; with Ctrl it is left to the shortcuts, as everywhere else.
    QQuickItem *home = find("homeTab");
    home->forceActiveFocus(Qt::OtherFocusReason);
    key(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window->activeFocusItem(), home);
    key(Qt::Key_Tab);
    QVERIFY(onStop(window->activeFocusItem(), "homeTab"));
    // Back from the page itself goes to what comes before it, the rail, however Shift+Tab arrives.
    for (const auto &[backKey, mods] :
         {std::pair(Qt::Key_Backtab, Qt::ShiftModifier), std::pair(Qt::Key_Tab, Qt::ShiftModifier)}) {
        home->forceActiveFocus(Qt::OtherFocusReason);
        key(backKey, mods);
        QVERIFY2(inside(window->activeFocusItem(), "sideRail"),
                 qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString()));
    }
    const QString dashboard = QStringLiteral("/api/portal/dashboard");
    const int before = portal().requests(dashboard);
    key(Qt::Key_F5);
    QTRY_COMPARE(portal().requests(dashboard), before + 1);
    key(Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(portal().requests(dashboard), before + 2);
    // A pushed page reloads itself, not the home hidden under it.
    open(QStringLiteral("notifications"));
    const int notificationsBefore = portal().requests(QStringLiteral("/api/notifications"));
    key(Qt::Key_F5);
    QTRY_COMPARE(portal().requests(QStringLiteral("/api/notifications")), notificationsBefore + 1);
    QCOMPARE(portal().requests(dashboard), before + 2);
}

void KeyboardTest::focusRingFollowsKeyboardOnly()
{
    signIn();
    load();
    open(QStringLiteral("home"));
    QQuickItem *ring = findQuickItem(window->contentItem(), QStringLiteral("focusRing"));
    QVERIFY(ring);
    key(Qt::Key_Tab);
    QTRY_VERIFY(ring->isVisible());
    const QRectF target = KeyboardSupport::boundsIn(window->activeFocusItem(), nullptr);
    QTRY_VERIFY(qAbs(ring->x() + 4 - target.x()) < 1 && qAbs(ring->width() - 8 - target.width()) < 1);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() - 5));
    QTRY_VERIFY(!ring->isVisible());
}

void KeyboardTest::toastStandsAboveAnOpenSheet()
{
    signIn();
    load(420, 800);
    open(QStringLiteral("menu"));
    QObject screen;
    ShowToastError::showUnSuccess(QStringLiteral("پیام آزمایشی"), &screen);
    QQuickItem *toast = findQuickItem(window->contentItem(), QStringLiteral("toast"), true);
    QVERIFY(toast);
    QQuickItem *sheetRow = find("menuRow0");
    QVERIFY(sheetRow);
    // Drawn above the layer that holds the sheet, and its close button takes a click while the
    // sheet is open.
    QQuickItem *layer = sheetRow;
    while (layer->parentItem() && layer->parentItem() != toast->parentItem())
        layer = layer->parentItem();
    QCOMPARE(layer->parentItem(), toast->parentItem());
    QVERIFY(toast->z() > layer->z());
    QQuickItem *close = findQuickItem(toast, QStringLiteral("toastClose"));
    QVERIFY(close);
    const QPointF centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(!ToastHost::instance().shown());
    QVERIFY(find("menuRow0")); // the sheet stays open
}

void KeyboardTest::catalogueRowsChangeInPlace()
{
    signIn();
    load(420, 600);
    open(QStringLiteral("catalogue"));
    auto *list = find("courseList");
    QVERIFY(list);
    // The last course, far down, takes the focus on its action button.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTest::qWait(100);
    const qreal y = list->property("contentY").toReal();
    QVERIFY(y > 0);
    QQuickItem *action = nullptr;
    std::function<void(QQuickItem *)> search = [&](QQuickItem *item) {
        if (item->objectName() == u"courseAction" && item->isVisible() &&
            accessibleName(item).contains(QStringLiteral("انتخاب دوره")))
            action = item;
        for (QQuickItem *child : item->childItems())
            search(child);
    };
    search(list);
    QVERIFY(action);
    action->forceActiveFocus(Qt::TabFocusReason);
    const QString name = accessibleName(action);
    // Selecting it makes the row busy, then idle again: the row changes, the list stays where it is.
    key(Qt::Key_Return);
    QTRY_VERIFY(accessibleName(action) != name);
    QCOMPARE(window->activeFocusItem(), action);
    QCOMPARE(list->property("contentY").toReal(), y);
    QTRY_VERIFY(accessibleName(action).contains(QStringLiteral("حذف از دوره‌های من")));
    QCOMPARE(list->property("contentY").toReal(), y);
}

void KeyboardTest::dateStripKeepsItsPlaceAndFocus()
{
    signIn();
    load(420, 800);
    open(QStringLiteral("sessions"));
    QQuickItem *strip = find("dateStrip");
    QVERIFY(strip);
    strip->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->objectName().startsWith(u"dateChip"));
    QQuickItem *selected = window->activeFocusItem();
    // Two days further on (right to left: Left goes to the next chip), then choose it.
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    QTRY_VERIFY(window->activeFocusItem() != selected);
    QQuickItem *chosen = window->activeFocusItem();
    const QString day = accessibleName(chosen);
    const int chosenIndex = chosen->objectName().mid(8).toInt();
    auto *logic = qobject_cast<ClassSessionsPage *>(logicOf("classSessionsPage"));
    QVERIFY(logic);
    QVERIFY(logic->schedule()->selectedIndex() != chosenIndex);
    key(Qt::Key_Return);
    QTRY_COMPARE(logic->schedule()->selectedIndex(), chosenIndex);
    QTest::qWait(300);
    // The same chip object keeps the focus and shows itself selected: the strip was updated, not
    // rebuilt.
    QCOMPARE(window->activeFocusItem(), chosen);
    QCOMPARE(accessibleName(chosen), day);
    QTRY_VERIFY(
        QQmlProperty::read(chosen, QStringLiteral("Accessible.checked"), qmlContext(chosen)).toBool());
    QVERIFY(
        !QQmlProperty::read(selected, QStringLiteral("Accessible.checked"), qmlContext(selected)).toBool());
}

void KeyboardTest::layoutHoldsAtEveryZoom_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("hostile");
    QTest::addColumn<QList<int>>("sizes");
    const QList<int> every(std::begin(Zoom::kSteps), std::end(Zoom::kSteps));
    for (const char *screen : {"login",         "home",
                               "my courses",    "catalogue",
                               "history",       "classes",
                               "class",         "sessions",
                               "course",        "attendance",
                               "notifications", "menu",
                               "chats",         "direct",
                               "conversation",  "direct conversation",
                               "members",       "recovery",
                               "recovery code", "profile",
                               "settings",      "change password",
                               "licences",      "downloaded files"}) {
        const QString part = qEnvironmentVariable("ZEFAMO_KEYBOARD_PART");
        if (part != u"hostile")
            QTest::addRow("%s", screen) << QString::fromLatin1(screen) << false << every;
        // The portal's texts at their worst (long, unbroken, markup, other scripts), at both ends.
        if (part != u"zoom" && qstrcmp(screen, "login") != 0 && !QByteArray(screen).startsWith("recovery"))
            QTest::addRow("%s, hostile texts", screen)
                << QString::fromLatin1(screen) << true << QList<int>{100, 200};
    }
}

// Every screen at every size from 80 % to 200 %, on the narrowest window each size allows: nothing
// is cut off by an edge it cannot be scrolled past, and nothing lies over anything else.
void KeyboardTest::layoutHoldsAtEveryZoom()
{
    QFETCH(QString, screen);
    QFETCH(bool, hostile);
    QFETCH(QList<int>, sizes);
    hostileSample = hostile;
    if (hostile) {
        DemoSettings settings;
        settings.hostile = true;
        portalHolder = std::make_unique<DemoPortal>(settings);
        port = portal().listen(0);
        QVERIFY(port);
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    if (screen != u"login" && !screen.startsWith(u"recovery"))
        signIn();
    load(Zoom::kNarrowestWidth, Zoom::kLeastHeight);
    open(screen);
    for (int percent : sizes) {
        Zoom::instance().setPercent(percent);
        const qreal factor = percent / 100.0;
        const QSize least(qCeil(Zoom::kNarrowestWidth * factor), qCeil(Zoom::kLeastHeight * factor));
        QTRY_COMPARE(window->minimumWidth(), least.width());
        window->resize(least);
        QTRY_COMPARE(window->size(), least);
        // The content and the overlay are drawn at the size, on a window that much smaller.
        QQuickItem *content = find("zoomedContent");
        QCOMPARE(content->scale(), factor);
        QTRY_COMPARE(content->width(), least.width() / factor);
        QQuickItem *overlay = overlayOf(window);
        QVERIFY(overlay);
        QCOMPARE(overlay->scale(), factor);
        QCOMPARE(overlay->size(), content->size());
        // Lists lay out again and sheets follow their new size within the next frames.
        const QStringList problems = settledLayoutProblems(window);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(QStringLiteral("at %1 %:\n").arg(percent) + problems.join(u'\n')));
        if (screen == u"sessions") {
            // The date strip follows the size as the student's text size, at least 1 and at most 2.
            const qreal scale = logicOf("classSessionsPage")->property("dateScale").toReal();
            QCOMPARE(scale, std::clamp(factor, 1.0, 2.0));
            const int selected = logicOf("classSessionsPage")
                                     ->property("schedule")
                                     .value<QObject *>()
                                     ->property("selectedIndex")
                                     .toInt();
            QQuickItem *chip =
                findQuickItem(window->contentItem(), QStringLiteral("dateChip%1").arg(selected), true);
            QVERIFY(chip);
            QCOMPARE(qRound(chip->parentItem()->mapRectToScene(chip->parentItem()->boundingRect()).width()),
                     qRound(scale * 154));
        }
    }
}

// Ctrl+= and Ctrl++ go a step up, Ctrl+- a step down, Ctrl+0 back to 100 %, within 80 % to 200 %;
// each step is told, and the size is kept for the computer: through a restart and a sign-out.
void KeyboardTest::zoomKeysStepAndAreKeptForTheComputer()
{
    load();
    open(QStringLiteral("login"));
    const auto stored = [] {
        AppPreferences::store().sync();
        return AppPreferences::store().value(Zoom::key);
    };
    key(Qt::Key_Equal, Qt::ControlModifier);
    QTRY_COMPARE(Zoom::instance().percent(), 110);
    key(Qt::Key_Plus, Qt::ControlModifier);
    QTRY_COMPARE(Zoom::instance().percent(), 125);
    QCOMPARE(ToastHost::instance().text(), QStringLiteral("اندازهٔ نمایش: ۱۲۵٪"));
    QCOMPARE(stored().toInt(), 125);
    QCOMPARE(window->minimumWidth(), 450);
    key(Qt::Key_Minus, Qt::ControlModifier);
    QTRY_COMPARE(Zoom::instance().percent(), 110);
    key(Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE(Zoom::instance().percent(), 100);
    QVERIFY(!stored().isValid());
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(Zoom::instance().percent(), 80);
    QCOMPARE(ToastHost::instance().text(), QStringLiteral("اندازهٔ نمایش: ۸۰٪"));
    for (int i = 0; i < 12; ++i)
        key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(Zoom::instance().percent(), 200);
    QCOMPARE(stored().toInt(), 200);

    // The wheel with Ctrl held steps it too, a notch a step, over whatever is under the pointer;
    // without Ctrl the wheel is the page's.
    const auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
    };
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(Zoom::instance().percent(), 175);
    wheel(-60, Qt::ControlModifier);
    QCOMPARE(Zoom::instance().percent(), 175);
    wheel(-60, Qt::ControlModifier);
    QCOMPARE(Zoom::instance().percent(), 150);
    wheel(-120, Qt::NoModifier);
    QCOMPARE(Zoom::instance().percent(), 150);
    wheel(240, Qt::ControlModifier);
    QCOMPARE(Zoom::instance().percent(), 200);

    // A restart reads it; a sign-out keeps it; a value from elsewhere comes to the nearest step.
    Zoom::instance().setPercent(100);
    Zoom::instance().load();
    QCOMPARE(Zoom::instance().percent(), 200);
    AppPreferences::clearAccountPreferences(AppPreferences::store());
    Zoom::instance().setPercent(100);
    Zoom::instance().load();
    QCOMPARE(Zoom::instance().percent(), 200);
    for (const auto &[written, read] : {std::pair{QVariant(130), 125},
                                        {QVariant(1000), 200},
                                        {QVariant(-5), 80},
                                        {QVariant(QStringLiteral("big")), 100}}) {
        AppPreferences::store().setValue(Zoom::key, written);
        Zoom::instance().load();
        QCOMPARE(Zoom::instance().percent(), read);
    }

    // The list of keys, opened at 200 % on the narrowest window, fits it and names the new keys.
    Zoom::instance().setPercent(200);
    window->resize(720, 1040);
    key(Qt::Key_F1);
    QObject *dialog = window->findChild<QObject *>(QStringLiteral("shortcutsDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    const QStringList problems = settledLayoutProblems(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // Shown over the window, it reads right to left too: its answer at the end of the line, the left.
    QQuickItem *close = findQuickItem(window->contentItem(), QStringLiteral("closeShortcuts"), true);
    QQuickItem *table = findQuickItem(window->contentItem(), QStringLiteral("shortcutsTable"), true);
    QVERIFY(close && table);
    QVERIFY(close->mapToScene(QPointF(close->width(), 0)).x() <
            table->mapToScene(QPointF(table->width() / 2, 0)).x());
}

// On the downloaded files page Delete removes the file in focus, and Tab reaches its own button.
void KeyboardTest::downloadedFilesGoByKeyboard()
{
    signIn();
    load(420, 800);
    open(QStringLiteral("downloaded files"));
    QQuickItem *list = find("downloadedFileList");
    QCOMPARE(list->property("count").toInt(), 2);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(window->activeFocusItem() &&
                window->activeFocusItem()->objectName() == QLatin1String("downloadedFile0"));
    key(Qt::Key_Delete);
    QTRY_COMPARE(list->property("count").toInt(), 1);
    // The row left in focus brings its own button next in the Tab order.
    QTRY_VERIFY(window->activeFocusItem() &&
                window->activeFocusItem()->objectName() == QLatin1String("downloadedFile0"));
    key(Qt::Key_Tab);
    QTRY_VERIFY(window->activeFocusItem() &&
                window->activeFocusItem()->objectName() == QLatin1String("removeFile0"));
    QCOMPARE(OfflineStore::keptFiles().size(), 1);
}

// A licence is read by keyboard a paragraph at a time: the arrows go to the next paragraph or the
// one before, the page keys move the box on by a page, Home and End go to the ends, and the
// paragraph reached has the focus (the ring and a screen reader follow it). Tab goes on to the
// close button and Shift+Tab back to the licences, and another licence opens at its start. Only
// the paragraphs in sight are built.
void KeyboardTest::licenceIsReadByKeyboard_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("paragraphs shorter than the box") << 760;
    QTest::newRow("paragraphs longer than the box") << 420;
}

void KeyboardTest::licenceIsReadByKeyboard()
{
    QFETCH(int, height);
    signIn();
    load(1100, height);
    open(QStringLiteral("licences"));
    QQuickItem *text = find("licenceText");
    const QStringList paragraphs =
        ProfilePage::licences().constFirst().toMap().value(QStringLiteral("paragraphs")).toStringList();
    QCOMPARE(text->property("count").toInt(), paragraphs.size());
    QVERIFY(paragraphs.size() > 100);
    const auto built = [text] {
        int n = 0;
        const auto children = text->property("contentItem").value<QQuickItem *>()->childItems();
        for (QQuickItem *child : children)
            n += child->inherits("QQuickTextEdit") && child->isVisible() ? 1 : 0;
        return n;
    };
    QVERIFY2(built() > 0 && built() < 40, qPrintable(QString::number(built())));
    const auto focusedParagraph = [this]() -> int {
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || !focused->objectName().startsWith(u"licenceParagraph"))
            return -1;
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(focused);
        if (!heard || heard->text(QAccessible::Name) != focused->property("text").toString())
            return -2;
        return focused->objectName().mid(16).toInt();
    };

    // Tab from the last licence enters at the first paragraph.
    find("licence5")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    QTRY_COMPARE(focusedParagraph(), 0);
    QCOMPARE(window->activeFocusItem()->property("text").toString(), paragraphs.at(0));
    key(Qt::Key_Down);
    QTRY_COMPARE(focusedParagraph(), 1);
    key(Qt::Key_Up);
    QTRY_COMPARE(focusedParagraph(), 0);
    // Up at the start stays at the start.
    key(Qt::Key_Up);
    QCOMPARE(focusedParagraph(), 0);
    QVERIFY(text->property("atYBeginning").toBool());

    // Page by page to the end and back: every page overlaps the one before, so no line is passed
    // over, and the paragraph reached is in sight: whole where every paragraph fits the box, at
    // least a part of it in a box smaller than some paragraphs.
    const bool shortOnly = height >= 760;
    const auto pageThrough = [&](Qt::Key pageKey, Qt::KeyboardModifiers mods, bool back) {
        for (int step = 0; step < 400; ++step) {
            const qreal from = text->property("contentY").toReal();
            if (text->property(back ? "atYBeginning" : "atYEnd").toBool())
                return true;
            key(pageKey, mods);
            QTest::qWait(20);
            const qreal to = text->property("contentY").toReal();
            if (back ? !(to < from && to + text->height() > from + 1)
                     : !(to > from && to < from + text->height() - 1)) {
                qWarning() << "page from" << from << "to" << to << "in a box of" << text->height();
                return false;
            }
            QQuickItem *focused = window->activeFocusItem();
            const QRectF where = KeyboardSupport::boundsIn(focused, text);
            const bool whole = KeyboardSupport::inView(focused, text);
            if (focusedParagraph() < 0 || !where.intersects(QRectF(0, 0, text->width(), text->height())) ||
                (shortOnly && !whole)) {
                qWarning() << "focus" << focused << "at" << to;
                return false;
            }
        }
        return false;
    };
    QVERIFY(pageThrough(Qt::Key_PageDown, Qt::NoModifier, false));
    QVERIFY(pageThrough(Qt::Key_PageUp, Qt::NoModifier, true));
    QVERIFY(pageThrough(Qt::Key_Space, Qt::NoModifier, false));
    QVERIFY(pageThrough(Qt::Key_Space, Qt::ShiftModifier, true));
    // At an end, the page keys go on to the paragraph at that end.
    key(Qt::Key_PageUp);
    QTRY_COMPARE(focusedParagraph(), 0);

    key(Qt::Key_End);
    QTRY_COMPARE(focusedParagraph(), int(paragraphs.size()) - 1);
    QTRY_VERIFY(text->property("atYEnd").toBool());
    QVERIFY2(built() < 40, qPrintable(QString::number(built())));
    // Down at the end stays at the end.
    const qreal end = text->property("contentY").toReal();
    key(Qt::Key_Down);
    key(Qt::Key_PageDown);
    QCOMPARE(text->property("contentY").toReal(), end);
    QCOMPARE(focusedParagraph(), int(paragraphs.size()) - 1);
    key(Qt::Key_Home);
    QTRY_COMPARE(focusedParagraph(), 0);
    QTRY_VERIFY(text->property("atYBeginning").toBool());

    // Tab goes on to the close button and back into the text, and from the text back to the last
    // licence, however Shift+Tab arrives.
    key(Qt::Key_Down);
    QTRY_COMPARE(focusedParagraph(), 1);
    const auto onStop = [this](const char *name) {
        return window->activeFocusItem() && window->activeFocusItem()->objectName() == QLatin1String(name);
    };
    for (const auto &[backKey, mods] :
         {std::pair(Qt::Key_Backtab, Qt::ShiftModifier), std::pair(Qt::Key_Tab, Qt::ShiftModifier)}) {
        key(Qt::Key_Tab);
        QTRY_VERIFY(onStop("licencesClose"));
        key(backKey, mods);
        QTRY_COMPARE(focusedParagraph(), 1);
        key(backKey, mods);
        QTRY_VERIFY(onStop("licence5"));
        key(Qt::Key_Tab);
        QTRY_COMPARE(focusedParagraph(), 1);
    }

    // Another licence opens at its start.
    key(Qt::Key_End);
    QTRY_VERIFY(!text->property("atYBeginning").toBool());
    QMetaObject::invokeMethod(find("licence1"), "clicked");
    QTRY_COMPARE(
        text->property("count").toInt(),
        ProfilePage::licences().at(1).toMap().value(QStringLiteral("paragraphs")).toStringList().size());
    QTRY_VERIFY(text->property("atYBeginning").toBool());
    QCOMPARE(text->property("currentIndex").toInt(), 0);
}

// The settings page shows the size and steps it by pointer or keyboard, like the keys.
void KeyboardTest::settingsPageStepsTheSize()
{
    signIn();
    load(420, 800);
    open(QStringLiteral("settings"));
    QQuickItem *in = find("zoomInButton");
    QQuickItem *out = find("zoomOutButton");
    QQuickItem *reset = find("zoomResetButton");
    QVERIFY(in && out && reset);
    QCOMPARE(accessibleName(find("zoomPercent")), QStringLiteral("اندازهٔ نمایش، ۱۰۰٪"));
    QVERIFY(!reset->isEnabled());
    auto click = [this](QQuickItem *item) {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    click(in);
    QTRY_COMPARE(Zoom::instance().percent(), 110);
    QCOMPARE(find("zoomPercent")->property("text").toString(), QStringLiteral("۱۱۰٪"));
    QVERIFY(reset->isEnabled());
    // Scaled, the buttons are pressed where they are drawn now; a window narrower than the new
    // size needs grows to it.
    click(in);
    QTRY_COMPARE(Zoom::instance().percent(), 125);
    QTRY_COMPARE(window->width(), 450);
    click(reset);
    QTRY_COMPARE(Zoom::instance().percent(), 100);
    for (int i = 0; i < 3; ++i)
        click(out);
    QTRY_COMPARE(Zoom::instance().percent(), 80);
    QVERIFY(!out->isEnabled());
    QCOMPARE(AppPreferences::store().value(Zoom::key).toInt(), 80);
}

// A key's name inside a Persian sentence reads as written: «Ctrl+/» and «Ctrl+=», not with the
// sign carried to the other side of «Ctrl» by the sentence's direction.
void KeyboardTest::keyNamesReadLeftToRight()
{
    QStringList texts;
    for (const QVariantMap &map :
         {ProfilePage().texts(), SettingsPage().texts(), Shortcuts::instance().texts()}) {
        for (const QVariant &text : map)
            texts.append(text.toString());
    }
    for (const Shortcuts::Entry &entry : Shortcuts::entries())
        texts.append(entry.description);
    int checked = 0;
    for (const QString &text : texts) {
        for (qsizetype at = text.indexOf(u"Ctrl+"); at >= 0; at = text.indexOf(u"Ctrl+", at + 1)) {
            QTextLayout layout(text, QFont(QStringLiteral("Vazirmatn")));
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine().setLineWidth(100000);
            layout.endLayout();
            const auto centre = [&](qsizetype i) {
                const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
                return runs.isEmpty() ? -1.0 : runs.constFirst().boundingRect().center().x();
            };
            // C, then the plus, then the key's own sign, from left to right.
            QVERIFY2(centre(at) < centre(at + 4) && centre(at + 4) < centre(at + 5),
                     qPrintable(QStringLiteral("«%1» in «%2»").arg(text.mid(at, 6), text)));
            ++checked;
        }
    }
    QVERIFY(checked >= 4);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    KeyboardTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyboard.moc"
