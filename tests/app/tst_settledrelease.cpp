#include "FakeClock.h"
#include "app/SettledRelease.h"
#include "base/Navigator.h"

#include <QFile>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono_literals;

// What closed pages held is given back once the student has stayed on a screen for a while.
class SettledReleaseTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        FakeClock clock;
        Navigator navigator;
        QQmlEngine engine;
        QQuickWindow window;
        std::unique_ptr<SettledRelease> release;
        Fixture()
        {
            Clock::setCurrent(&clock);
            navigator.attach(QStringLiteral("home"));
            release = std::make_unique<SettledRelease>(&window, &engine, &navigator);
            release->setParent(nullptr);
        }
        ~Fixture()
        {
            release.reset();
            Clock::setCurrent(nullptr);
        }
        void wait(std::chrono::milliseconds by)
        {
            clock.advance(by);
            clock.deliver();
        }
    };

private slots:
    // Steps: "push" opens a page, "pop" closes one, "replace" puts one page in place of all (signing
    // in or out), "detach" is the window closing; a number moves the clock that many ms on.
    void releasesOnceSettledAfterAPageIsLeft_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("releases");
        const QString settle = QString::number(SettledRelease::settleTime.count());
        const QString almost = QString::number(SettledRelease::settleTime.count() - 1);
        QTest::newRow("a page closed, not yet settled") << QStringList{"push", "pop", almost} << 0;
        QTest::newRow("a page closed, then settled") << QStringList{"push", "pop", settle} << 1;
        QTest::newRow("pages opened only") << QStringList{"push", "push", "60000"} << 0;
        QTest::newRow("a new page while settling waits again")
            << QStringList{"push", "pop", almost, "push", almost} << 0;
        QTest::newRow("the new page, settled") << QStringList{"push", "pop", almost, "push", settle} << 1;
        QTest::newRow("a second page closed while waiting waits again")
            << QStringList{"push", "push", "pop", almost, "pop", almost} << 0;
        QTest::newRow("several pages closed: one release")
            << QStringList{"push", "push", "pop", "100", "pop", settle, "60000"} << 1;
        QTest::newRow("every page replaced") << QStringList{"replace", almost} << 0;
        QTest::newRow("every page replaced, then settled") << QStringList{"replace", settle} << 1;
        QTest::newRow("the window closing") << QStringList{"detach", "60000"} << 0;
        QTest::newRow("a tab left, not yet settled") << QStringList{"leave", almost} << 0;
        QTest::newRow("a tab left, then settled") << QStringList{"leave", settle} << 1;
        QTest::newRow("another tab while settling waits again")
            << QStringList{"push", "pop", almost, "leave", almost} << 0;
        QTest::newRow("closed again later: released again")
            << QStringList{"push", "pop", settle, "push", "pop", settle} << 2;
    }
    void releasesOnceSettledAfterAPageIsLeft()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, releases);
        Fixture f;
        for (const QString &step : steps) {
            if (step == QLatin1String("push"))
                f.navigator.push(QStringLiteral("page"));
            else if (step == QLatin1String("pop"))
                f.navigator.pop();
            else if (step == QLatin1String("replace"))
                f.navigator.pushAndRemoveAll(QStringLiteral("shell"));
            else if (step == QLatin1String("detach"))
                f.navigator.detach();
            else if (step == QLatin1String("leave"))
                f.navigator.leaveKeptScreen();
            else
                f.wait(std::chrono::milliseconds(step.toInt()));
        }
        QCOMPARE(f.release->releases(), releases);
    }

    // The drawing thread deletes what the release let go only at the start of a frame, and a
    // window at rest draws none: a shown window is asked for one, and the free heap is given back
    // again once that frame has been shown. A hidden window is neither asked nor drawn.
    void aShownWindowDrawsOnceAfterTheRelease_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    void aShownWindowDrawsOnceAfterTheRelease()
    {
        QFETCH(bool, shown);
        Fixture f;
        QSignalSpy frames(&f.window, &QQuickWindow::frameSwapped);
        if (shown) {
            f.window.resize(240, 160);
            f.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.window));
            QTRY_VERIFY(frames.count() > 0);
            // At rest: no frame comes on its own any more.
            qsizetype drawn = -1;
            while (drawn != frames.count()) {
                drawn = frames.count();
                QTest::qWait(200);
            }
        }
        frames.clear();
        f.navigator.push(QStringLiteral("page"));
        f.navigator.pop();
        f.wait(SettledRelease::settleTime);
        QCOMPARE(f.release->releases(), 1);
        QCOMPARE(f.release->heapReturns(), 1);
        if (shown) {
            QTRY_COMPARE(f.release->heapReturns(), 2);
            QVERIFY(frames.count() >= 1);
            // Once: later frames give nothing back of their own accord.
            const qsizetype before = frames.count();
            f.window.update();
            QTRY_VERIFY(frames.count() > before);
            QCoreApplication::processEvents();
            QCOMPARE(f.release->heapReturns(), 2);
        } else {
            QTest::qWait(300);
            QCOMPARE(frames.count(), 0);
            QCOMPARE(f.release->heapReturns(), 1);
        }
    }

    // Screens kept hidden (the tabs left) are let go at the release, not before.
    void keptScreensGoAtTheRelease()
    {
        Fixture f;
        QSignalSpy asked(&f.navigator, &Navigator::keptScreensReleaseRequested);
        f.navigator.leaveKeptScreen();
        f.wait(SettledRelease::settleTime - 1ms);
        QCOMPARE(asked.count(), 0);
        f.wait(1ms);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(f.release->releases(), 1);
    }

    // What a kept screen lets go at the release (a loader's page, deleted later) is gone by the
    // time the rest of the release runs, so that nothing it used is held past it.
    void whatKeptScreensLetGoIsGoneWithinTheRelease()
    {
        Fixture f;
        QPointer<QObject> page = new QObject;
        connect(&f.navigator, &Navigator::keptScreensReleaseRequested, page, &QObject::deleteLater);
        // Asked from here, with no event loop turning after it.
        f.release->release();
        QVERIFY(page.isNull());
        QCOMPARE(f.release->releases(), 1);
    }

    // Objects of a closed page that only JavaScript held are gone after the release.
    void unreachableScriptObjectsGo()
    {
        Fixture f;
        QPointer<QObject> orphan;
        {
            auto *object = new QObject;
            orphan = object;
            QJSValue held = f.engine.newQObject(object);
            QCOMPARE(QJSEngine::objectOwnership(object), QJSEngine::JavaScriptOwnership);
        }
        f.navigator.push(QStringLiteral("page"));
        f.navigator.pop();
        f.wait(SettledRelease::settleTime);
        QCOMPARE(f.release->releases(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(orphan.isNull());
    }

    // A page no screen uses any more is not kept compiled: opened again after the release, it is
    // read afresh (here, from a file changed in the meantime).
    void aClosedPageIsNotKeptCompiled()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Page.qml"));
        auto write = [&path](int version) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray("import QtQml\nQtObject { property int version: ") +
                       QByteArray::number(version) + "}\n");
        };
        auto versionOpened = [&path](QQmlEngine &engine) {
            QQmlComponent component(&engine, QUrl::fromLocalFile(path));
            std::unique_ptr<QObject> page(component.create());
            return page ? page->property("version").toInt() : -1;
        };
        Fixture f;
        write(1);
        QCOMPARE(versionOpened(f.engine), 1);
        write(2);
        // Still compiled while nothing has been released.
        QCOMPARE(versionOpened(f.engine), 1);
        f.navigator.push(QStringLiteral("page"));
        f.navigator.pop();
        f.wait(SettledRelease::settleTime);
        QCOMPARE(f.release->releases(), 1);
        QCOMPARE(versionOpened(f.engine), 2);
    }
};

QTEST_MAIN(SettledReleaseTest)
#include "tst_settledrelease.moc"
