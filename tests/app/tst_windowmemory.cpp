/*
 * Checks WindowMemory in two ways: the pure placement rule placed() against lists of screens, and
 * a full save and restore through a settings file. The round trip uses one window and store to
 * save, closes them, and then reads the same file with a second pair. Saving depends on the window
 * having really reached its geometry and state, so the test waits for both.
 */
#include "app/WindowMemory.h"
#include "server/AppPreferences.h"

#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace zefamo;

// The window comes back at the size, place and state it was left in, on a screen still there.
class WindowMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void placedOnAScreenStillThere_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        const QRect laptop(0, 0, 1366, 740);
        const QRect right(1366, 0, 1920, 1040);
        QTest::newRow("on the screen")
            << QRect(100, 80, 900, 600) << QList<QRect>{laptop} << QRect(100, 80, 900, 600);
        QTest::newRow("on the second screen")
            << QRect(1500, 100, 1000, 700) << QList<QRect>{laptop, right} << QRect(1500, 100, 1000, 700);
        // No screen holds the saved place any more, so the window keeps its size and is centred:
        // (1366 - 1000) / 2 = 183 and (740 - 700) / 2 = 20.
        QTest::newRow("the second screen is gone")
            << QRect(1500, 100, 1000, 700) << QList<QRect>{laptop} << QRect(183, 20, 1000, 700);
        // The size is cut to the screen, 1900 to 1366 and 1000 to 740, which leaves only the
        // origin as its place.
        QTest::newRow("larger than the screen left")
            << QRect(1500, 100, 1900, 1000) << QList<QRect>{laptop} << QRect(0, 0, 1366, 740);
        // A title bar out of reach could not be dragged back, so this also centres: (1366 - 900) /
        // 2 = 233 and (740 - 600) / 2 = 70.
        QTest::newRow("title bar above the screen")
            << QRect(100, -300, 900, 600) << QList<QRect>{laptop} << QRect(233, 70, 900, 600);
        // Only the size is raised to the minimum; the place is still on the screen and stays.
        QTest::newRow("below the minimum")
            << QRect(10, 10, 100, 100) << QList<QRect>{laptop} << QRect(10, 10, 360, 520);
    }
    void placedOnAScreenStillThere()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        QCOMPARE(WindowMemory::placed(saved, screens, QSize(360, 520)), placed);
    }

    // Through a real settings file: the normal size outlives a maximised window and a sign-out.
    void keptAcrossRestartsAndSignOut()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.ini"));
        const QRect where(40, 50, 700, 560);
        {
            QSettings store(path, QSettings::IniFormat);
            QQuickWindow window;
            window.setMinimumSize(QSize(360, 520));
            WindowMemory memory(&window, store);
            memory.restore();
            window.setGeometry(where);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setGeometry(where);
            QTRY_COMPARE(window.geometry(), where);
            window.setWindowStates(Qt::WindowMaximized);
            // Lets the change to maximised be delivered before save() looks at the window.
            QTest::qWait(50);
            memory.save();
            store.setValue(QStringLiteral("user_name"), QStringLiteral("sara"));
            AppPreferences::clearAccountPreferences(store);
        }
        // The first store is destroyed at the end of the block above, which writes out its pending
        // changes before the file is read here.
        QSettings file(path, QSettings::IniFormat);
        QVERIFY(!file.contains(QStringLiteral("user_name")));
        QCOMPARE(file.value(WindowMemory::geometryKey).toRect(), where);
        QCOMPARE(file.value(WindowMemory::maximisedKey).toBool(), true);

        QQuickWindow again;
        again.setMinimumSize(QSize(360, 520));
        WindowMemory memory(&again, file);
        memory.restore();
        QVERIFY(again.windowStates() & Qt::WindowMaximized);
        // Leaving the maximised state must bring back the normal size, not the screen's. The
        // position is not compared.
        again.setWindowStates(Qt::WindowNoState);
        QCOMPARE(again.geometry().size(), where.size());
    }
};

QTEST_MAIN(WindowMemoryTest)
#include "tst_windowmemory.moc"
