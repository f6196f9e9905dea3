#include "QmlWatch.h"
#include "app/QmlPlugins.h"
#include "app/QuickItems.h"
#include "app/Startup.h"
#include "frame/ListPlace.h"

using zefamo::findQuickItem;

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// The shared components on their own, in a window, offscreen.
class QmlComponentsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QmlWatch::install();
        zefamo::setUpApplication(*qGuiApp);
        zefamo::setUpEngine(engine);
    }
    void init() { QmlWatch::problems().clear(); }
    // QtTest runs this after each test, so a problem noted in QmlWatch fails a test whose own
    // checks passed.
    void cleanup()
    {
        // The window goes before the list is read, so that problems reported while it is torn down
        // count as well.
        window.reset();
        QVERIFY2(QmlWatch::problems().isEmpty(), qPrintable(QmlWatch::problems().join('\n')));
    }

    void everyComponentLoads();
    void titleStaysCentredWithoutAction();
    void refreshDisabledWithoutRefresh();
    void missingLogoShowsTheCap();
    void tabBarSelectsEvenTheCurrentTab();
    void frameOnWideWindows_data();
    void frameOnWideWindows();
    void wideFrameDrawsWhiteCardWithShadowAndRoundCorners();
    void fieldLabelStartsInPlaceAndMovesLater();
    void progressGoesAtOnceWhenItStops();
    void aListComesBackWhereItStood_data();
    void aListComesBackWhereItStood();

private:
    // Puts a fixed block of imports in front of the snippet, creates its root object and fits that
    // to a window of the given size. A snippet therefore needs no import lines, only one root
    // object. A compile error, or a root that is not a QQuickItem, ends the whole run through
    // qFatal, so callers can use the returned pointer without a null check.
    QQuickItem *show(const QByteArray &qml, int width = 420, int height = 600)
    {
        QQmlComponent component(&engine);
        component.setData(
            // The shared components, and the features' own ones shown on their own.
            "import QtQuick\nimport QtQuick.Controls\n"
            "import Zefamo.Base\nimport Zefamo.Frame\nimport Zefamo.Account\n"
            "import Zefamo.Portal\nimport Zefamo.Chat\nimport Zefamo.Distribution\n" +
                qml,
            QUrl(QStringLiteral("qrc:/test.qml")));
        if (component.isError())
            qFatal("%s", qPrintable(component.errorString()));
        // Assigning here destroys the window of an earlier show() in the same test.
        window = std::make_unique<QQuickWindow>();
        window->resize(width, height);
        QQuickItem *item = qobject_cast<QQuickItem *>(component.create());
        if (!item)
            qFatal("not an item");
        // create() gives the item no visual parent. Without this line it would not be drawn, and
        // find(), which starts at contentItem, would not reach it.
        item->setParentItem(window->contentItem());
        // The root takes the size of the window, so a snippet can leave its own size out.
        item->setSize(QSizeF(width, height));
        window->show();
        // Clicks and grabbed pictures need a window that is exposed. Running into the timeout only
        // warns; the checks of the test then decide.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return item;
    }
    // Needs a show() before it in the same test, since cleanup() leaves window null. Tests check
    // the result for null where the item might not be there.
    QQuickItem *find(const char *name)
    {
        return findQuickItem(window->contentItem(), QString::fromLatin1(name));
    }

    // Declared before window and thus destroyed after it, so the engine outlives the window that
    // shows its items.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

// Has no check of its own: a snippet that does not compile stops in show(), and reported problems
// fail the test in cleanup().
void QmlComponentsTest::everyComponentLoads()
{
    show(R"(Column {
        width: 420
        TitleAppBar { width: parent.width; title: "عنوان" }
        SessionPageAppBar { width: parent.width; title: "جلسه‌ها"; canRefresh: false }
        LogoAppBar { width: parent.width }
        ZefaTabBar { width: parent.width; tabs: ["a","b","c","d"].map(label => ({ label: label, icon: "home" })) }
        EmptyState { width: parent.width; height: 120; message: "خالی" }
        ErrorState { width: parent.width; height: 160; message: "خطا" }
        PageHeader { width: parent.width; title: "گفت‌وگوی کلاس‌ها"; subtitle: "ارتباط امن با استاد و شعبه" }
        ScoreChip { text: "کل: 0" }
        ClassCard { width: parent.width; showScores: true; card: ({ name: "ک", teacher: "ا", scores: ["کل: —"] }) }
        CoursePreview { height: 180; course: ({ title: "د", description: "", selected: true }) }
        SectionTitle { width: parent.width; title: "کلاس‌های من" }
    })");
    // Lets the event loop run for a moment, so that problems reported late are in the list before
    // cleanup() reads it.
    QTest::qWait(50);
}

// Maps the middle of the title into the bar's coordinates. At the default width of 420 it has to
// be at x = 210, although there is a button at the left edge and no action to balance it.
void QmlComponentsTest::titleStaysCentredWithoutAction()
{
    QQuickItem *bar = show(R"(TitleAppBar { title: "کلاس‌های من" })");
    QQuickItem *title = find("appBarTitle");
    QVERIFY(title);
    const QPointF centre = title->mapToItem(bar, QPointF(title->width() / 2, 0));
    QCOMPARE(centre.x(), bar->width() / 2);
    // The bar is known here only as a QQuickItem, so its signal is looked up by name at run time.
    QSignalSpy back(bar, SIGNAL(back()));
    QQuickItem *backButton = find("backButton");
    QVERIFY(backButton->mapToItem(bar, QPointF(0, 0)).x() < 1.0); // at the left edge
    QTest::mouseClick(
        window.get(), Qt::LeftButton, {},
        backButton->mapToScene(QPointF(backButton->width() / 2, backButton->height() / 2)).toPoint());
    QCOMPARE(back.count(), 1);
}

// The back button is checked too, to show that canRefresh turns off the refresh button alone.
void QmlComponentsTest::refreshDisabledWithoutRefresh()
{
    show(R"(SessionPageAppBar { title: "جلسه‌ها"; canRefresh: false })");
    QTRY_VERIFY(find("refreshButton"));
    QVERIFY(!find("refreshButton")->isEnabled());
    QVERIFY(find("backButton")->isEnabled());
}

// An image fails to load at a moment the test does not control, so the fallback is polled for.
void QmlComponentsTest::missingLogoShowsTheCap()
{
    show(R"(LogoAppBar { logoSource: "qrc:/no/such/logo.png" })");
    QTRY_VERIFY(find("logoFallback") && find("logoFallback")->isVisible());
    // The failed load is expected here. Only messages that name this file are dropped, after the
    // fallback has shown, and anything else still fails cleanup().
    QmlWatch::problems().removeIf(
        [](const QString &m) { return m.contains(QLatin1String("no/such/logo.png")); });
}

void QmlComponentsTest::tabBarSelectsEvenTheCurrentTab()
{
    show(R"(Item {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        ZefaTabBar {
            objectName: "bar"
            anchors.fill: parent
            tabs: [{ label: "کلاس‌ها", icon: "school" }, { label: "دوره‌های من", icon: "bookmark_border" },
                   { label: "دوره‌های جدید", icon: "auto_stories" }, { label: "تاریخچه من", icon: "history" }]
            currentIndex: 1
        }
    })",
         420, 100);
    QSignalSpy selected(find("bar"), SIGNAL(select(int)));
    // Tab 1 is already current, so its click proves that choosing the current tab is reported as
    // well. Tab 3 is an ordinary change.
    for (int i : {1, 3}) {
        QQuickItem *cell = find(qPrintable(QStringLiteral("tab%1").arg(i)));
        QVERIFY(cell);
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
    }
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(0).at(0).toInt(), 1);
    QCOMPARE(selected.at(1).at(0).toInt(), 3);
    // Right to left: index 0 is the rightmost cell.
    QVERIFY(find("tab0")->mapToScene(QPointF(0, 0)).x() > find("tab3")->mapToScene(QPointF(0, 0)).x());
    // Tab 3 was clicked last, yet tab 1 is still the selected one: the bar reports a choice and
    // leaves currentIndex to its owner.
    QVERIFY(find("tab1")->property("selected").toBool());
}

// A list built again from its kept place stands where it stood, measured from where it reads
// from (a right-to-left strip from its right edge), though its rows differ in size and the new list
// is narrower or wider.
void QmlComponentsTest::aListComesBackWhereItStood_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("widthAfter");
    QTest::newRow("vertical") << true << false << 400;
    QTest::newRow("vertical, narrower") << true << false << 300;
    QTest::newRow("horizontal") << false << false << 400;
    QTest::newRow("horizontal, narrower") << false << false << 250;
    QTest::newRow("right to left") << false << true << 400;
    QTest::newRow("right to left, narrower") << false << true << 250;
    QTest::newRow("right to left, wider") << false << true << 520;
}

void QmlComponentsTest::aListComesBackWhereItStood()
{
    QFETCH(bool, vertical);
    QFETCH(bool, rightToLeft);
    QFETCH(int, widthAfter);
    const QByteArray qml = QByteArray(R"(ListView {
        id: list
        spacing: 10
        model: 40
        orientation: )") + (vertical ? "ListView.Vertical" : "ListView.Horizontal") +
                           R"(
        layoutDirection: )" +
                           (rightToLeft ? "Qt.RightToLeft" : "Qt.LeftToRight") + R"(
        delegate: Rectangle {
            width: list.orientation === ListView.Vertical ? list.width : 70 + (index % 3) * 25
            height: list.orientation === ListView.Vertical ? 30 + (index % 4) * 17 : list.height
        }
    })";
    // The row at the point where the list reads from (its top, its left edge, or its right edge
    // when right to left), and how far into that row the view begins.
    struct InView
    {
        int row = -1;
        qreal into = 0;
    };
    const auto inView = [vertical, rightToLeft](QQuickItem *list) {
        const qreal x = list->property("contentX").toReal();
        const qreal y = list->property("contentY").toReal();
        const QPointF at = vertical
                               ? QPointF(list->width() / 2, y + 1)
                               : QPointF(rightToLeft ? x + list->width() - 1 : x + 1, list->height() / 2);
        InView seen;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, seen.row), Q_ARG(qreal, at.x()),
                                  Q_ARG(qreal, at.y()));
        QQuickItem *item = nullptr;
        if (seen.row >= 0)
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                      Q_ARG(int, seen.row));
        if (item) {
            if (vertical)
                seen.into = y - item->y();
            else if (rightToLeft)
                seen.into = item->x() + item->width() - (x + list->width());
            else
                seen.into = x - item->x();
        }
        return seen;
    };
    const auto scrollOn = [vertical, rightToLeft](QQuickItem *list, qreal by) {
        const char *position = vertical ? "contentY" : "contentX";
        list->setProperty(position, list->property(position).toReal() + (rightToLeft ? -by : by));
    };
    zefamo::ListPlace place;
    QQuickItem *list = show(qml, 400, 300);
    QTRY_VERIFY(list->property("count").toInt() == 40);
    // Far enough on that the rows before it are placed by estimate when the list is new, and
    // inside a row rather than in a gap.
    // The keyboard's row is one before the view.
    list->setProperty("currentIndex", 17);
    scrollOn(list, 1333);
    while (inView(list).row < 0)
        scrollOn(list, 3);
    const InView before = inView(list);
    QVERIFY(before.row > 5);
    QVERIFY(before.into > 0);
    const QVariantMap kept = place.take(list);

    list = show(qml, widthAfter, 300);
    QTRY_VERIFY(list->property("count").toInt() == 40);
    place.restore(list, kept);
    const auto same = [&] {
        const InView now = inView(list);
        return now.row == before.row && qFuzzyCompare(now.into, before.into);
    };
    QVERIFY2(same(), qPrintable(QStringLiteral("row %1 at %2, was row %3 at %4")
                                    .arg(inView(list).row)
                                    .arg(inView(list).into)
                                    .arg(before.row)
                                    .arg(before.into)));
    QCOMPARE(list->property("currentIndex").toInt(), 17);
    // And it stays there once laid out.
    QTest::qWait(50);
    QVERIFY(same());
}

// A narrow window is filled completely. At 1200 the card leaves 40 free in total; at 2000 the same
// margin would give 1960, but the card stops at 1440.
void QmlComponentsTest::frameOnWideWindows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("cardWidth");
    QTest::newRow("narrow") << 800 << qreal(800);
    QTest::newRow("1200 wide") << 1200 << qreal(1160);
    QTest::newRow("2000 wide") << 2000 << qreal(1440);
}

void QmlComponentsTest::frameOnWideWindows()
{
    QFETCH(int, width);
    QFETCH(qreal, cardWidth);
    show(R"(ResponsiveLayout { Rectangle { objectName: "child"; anchors.fill: parent } })", width, 700);
    QQuickItem *card = find("frameCard");
    QVERIFY(card);
    QCOMPARE(card->width(), cardWidth);
    // The free space is split evenly: x is 0 for the narrow window, (1200 - 1160) / 2 = 20 for the
    // second and 280 for the third.
    QCOMPARE(card->x(), (width - cardWidth) / 2);
    QCOMPARE(find("child")->width(), cardWidth);
}

void QmlComponentsTest::wideFrameDrawsWhiteCardWithShadowAndRoundCorners()
{
    // A transparent child: what shows inside the card is the card itself.
    show(R"(ResponsiveLayout { Item { anchors.fill: parent } })", 1200, 700);
    QQuickItem *card = find("frameCard");
    QVERIFY(card);
    QTest::qWait(100);
    // Item coordinates serve directly as pixel positions in this picture, which holds at a device
    // pixel ratio of 1.
    const QImage picture = window->grabWindow();
    const QColor backdrop(0xEC, 0xEA, 0xF3);
    const int left = int(card->x());
    const int top = int(card->y());
    const int bottom = int(card->y() + card->height());
    const int middle = int(card->x() + card->width() / 2);
    // Inside: white.
    QCOMPARE(picture.pixelColor(middle, top + 100), QColor(Qt::white));
    // The very corner lies outside the rounding: backdrop.
    QCOMPARE(picture.pixelColor(left, top), backdrop);
    // Just inside the arc: the card again.
    QCOMPARE(picture.pixelColor(left + 10, top + 10), QColor(Qt::white));
    // Below the card the shadow darkens the backdrop; far away it is the plain backdrop.
    const QColor shadow = picture.pixelColor(middle, bottom + 4);
    QVERIFY2(shadow.lightness() < backdrop.lightness() && shadow != backdrop, qPrintable(shadow.name()));
    // At this width the card starts at x = 20, so this pixel lies 15 to the left of it.
    QCOMPARE(picture.pixelColor(5, 5), backdrop);
}

// A field focused as the window comes to the front shows its label floated at once (nothing moves
// in the first frames); when the student moves the focus later, the label moves smoothly.
void QmlComponentsTest::fieldLabelStartsInPlaceAndMovesLater()
{
    show(R"(Column {
        ZTextField { objectName: "user"; width: 300; label: "نام کاربری"; focus: true }
        ZTextField { objectName: "password"; width: 300; label: "رمز عبور" }
    })");
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QQuickItem *userInput = find("userInput");
    QQuickItem *userLabel = find("userLabel");
    QQuickItem *passwordLabel = find("passwordLabel");
    QVERIFY(userInput && userLabel && passwordLabel);
    QVERIFY(userInput->hasActiveFocus());
    // Floated, with no move in flight: the top of the field, at the small size.
    QCOMPARE(userLabel->y(), 7.0);
    QCOMPARE(userLabel->property("font").value<QFont>().pixelSize(), 12);
    const double resting = passwordLabel->y();
    QVERIFY(resting > 7.0);

    QTest::qWait(50);
    find("passwordInput")->forceActiveFocus();
    // The move has begun but not ended; it ends at the top.
    QVERIFY2(passwordLabel->y() > 7.0, qPrintable(QString::number(passwordLabel->y())));
    QTRY_COMPARE(passwordLabel->y(), 7.0);
    QTRY_COMPARE(userLabel->y(), resting);
}

// A progress indicator that stops is gone at once: nothing fades (and draws) after it.
void QmlComponentsTest::progressGoesAtOnceWhenItStops()
{
    QQuickItem *root = show(R"(Item {
        property bool loading: true
        ZBusyIndicator { objectName: "progress"; visible: parent.loading; running: visible }
    })");
    auto *progress = find("progress");
    QVERIFY(progress);
    auto *spinner = progress->property("contentItem").value<QQuickItem *>();
    QVERIFY(spinner);
    QTRY_COMPARE(spinner->opacity(), 1.0);
    QVERIFY(spinner->property("running").toBool());
    root->setProperty("loading", false);
    QCOMPARE(spinner->opacity(), 0.0);
    QVERIFY(!spinner->property("running").toBool());
}

int main(int argc, char **argv)
{
    // Has to come before the QGuiApplication, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QmlComponentsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qmlcomponents.moc"
