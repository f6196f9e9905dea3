#include "base/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace zefamo;

// One running copy per data folder; a later start asks the first to come forward and leaves.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    // As the client names itself: earlier versions compare the holder's second line with their
    // program's file name, which differs from this name.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Zefamo")); }

    void aSecondStartRaisesTheFirstAndLeaves()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        SingleInstance second(folder.path());
        QVERIFY(!second.claim());
        QTRY_COMPARE(raised.count(), 1);

        // Another data folder is another copy.
        QTemporaryDir other;
        SingleInstance elsewhere(other.path());
        QVERIFY(elsewhere.claim());
        QVERIFY(elsewhere.serverName() != first.serverName());
    }

    void theLockGoesWithTheCopy()
    {
        QTemporaryDir folder;
        {
            SingleInstance first(folder.path());
            QVERIFY(first.claim());
        }
        SingleInstance next(folder.path());
        QVERIFY(next.claim());
    }

    // A copy that crashed leaves its lock file and its socket; the next start takes both over,
    // whatever the file says (a process that is gone, a number another process now has).
    void aLockLeftByACrashIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("left");
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        const bool ran = gone.waitForFinished();
        const qint64 deadPid = ran && gone.processId() ? gone.processId() : 999999;
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        QTest::newRow("a process that is gone")
            << QByteArray(QByteArray::number(deadPid) + "\nzefamo\n" + host + "\n");
        QTest::newRow("a running process's number") << QByteArray(
            QByteArray::number(QCoreApplication::applicationPid()) + "\nzefamo\n" + host + "\n");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("no lock's words") << QByteArray("\x01\xff not a lock");
    }
    void aLockLeftByACrashIsTakenOver()
    {
        QFETCH(QByteArray, left);
        QTemporaryDir folder;
        SingleInstance next(folder.path());
        QFile lock(next.lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(left);
        lock.close();
        QVERIFY(next.claim());
        QSignalSpy raised(&next, &SingleInstance::raiseRequested);
        SingleInstance later(folder.path());
        QVERIFY(!later.claim());
        QTRY_COMPARE(raised.count(), 1);
    }

    // Versions before this one hold a lock file of Qt's; a copy of either keeps a start of the
    // other out, and the one that starts second asks the first to come forward.
    void aCopyOfAnEarlierVersionKeepsANewStartOut()
    {
        QTemporaryDir folder;
        SingleInstance next(folder.path());
        QLockFile earlier(next.lockPath());
        earlier.setStaleLockTime(0);
        QVERIFY(earlier.tryLock(0));
        QLocalServer running;
        QLocalServer::removeServer(next.serverName());
        QVERIFY(running.listen(next.serverName()));
        QVERIFY(!next.claim());
        QTRY_VERIFY(running.hasPendingConnections());
        QLocalSocket *asked = running.nextPendingConnection();
        QTRY_VERIFY(asked->bytesAvailable() >= SingleInstance::raiseWord.size() ||
                    asked->state() != QLocalSocket::ConnectedState);
        QCOMPARE(asked->readAll(), SingleInstance::raiseWord);
    }
    void anEarlierVersionFindsTheLockHeld()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QLockFile earlier(first.lockPath());
        earlier.setStaleLockTime(0);
        QVERIFY(!earlier.tryLock(0));
        QCOMPARE(earlier.error(), QLockFile::LockFailedError);
        qint64 pid = 0;
        QString host;
        QString application;
        QVERIFY(earlier.getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(host, QSysInfo::machineHostName());
        QCOMPARE(application, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }

#if !defined(Q_OS_WIN)
    // What the client starts (a file opened with the system's program, the portal's link) does
    // not inherit the lock: once the client has ended, the next start is the one copy.
    void aProgramTheCopyStartedDoesNotKeepTheLock()
    {
        QTemporaryDir folder;
        QProcess started;
        const auto stop = qScopeGuard([&started] {
            started.kill();
            started.waitForFinished();
        });
        {
            SingleInstance first(folder.path());
            QVERIFY(first.claim());
            started.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(started.waitForStarted());
        }
        SingleInstance next(folder.path());
        QVERIFY(next.claim());
    }

    // Another process holding the lock keeps a start out; when it is gone, however it ended, the
    // next start takes the lock.
    void aLockHeldElsewhereKeepsAStartOutUntilItsProcessEnds()
    {
        QTemporaryDir folder;
        SingleInstance probe(folder.path());
        QProcess holder;
        // The shell locks the file and becomes the sleep, which so holds the lock alone.
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\" && flock -n 9 && exec sleep 30"),
                      probe.lockPath()});
        QVERIFY(holder.waitForStarted());
        const auto stop = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished();
        });
        QTRY_VERIFY(QFile::exists(probe.lockPath()));
        // The lock is taken just after the file is made.
        QTest::qWait(200);
        {
            SingleInstance kept(folder.path());
            QVERIFY(!kept.claim());
        }
        holder.kill();
        QVERIFY(holder.waitForFinished());
        SingleInstance next(folder.path());
        QVERIFY(next.claim());
    }
#endif

    // A folder where no lock can be made (full, read-only, not a folder) says nothing of another
    // copy: the client starts rather than never.
    void anUnusableFolderRunsUnguarded()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SingleInstance first(file.fileName() + QStringLiteral("/data"));
        QVERIFY(first.claim());
    }

    // A peer that connects and says nothing is let go, so peers cannot pile up.
    void aSilentPeerIsLetGo()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QLocalSocket socket;
        socket.connectToServer(first.serverName());
        QVERIFY(socket.waitForConnected(1000));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState,
                                  int(SingleInstance::kSilentPeerTimeout.count()) + 2000);
    }

    // A data folder and a temporary folder whose paths are too long for a socket: the second start
    // still reaches the first.
    void longFoldersStillReachTheFirst()
    {
        QTemporaryDir base;
        const QString deep = base.path() + u'/' + QString(120, u'd');
        QVERIFY(QDir().mkpath(deep + QStringLiteral("/tmp")));
        const QByteArray temporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", (deep + QStringLiteral("/tmp")).toUtf8());
        const auto restore = qScopeGuard([&temporary] { qputenv("TMPDIR", temporary); });
        QCOMPARE(QDir::tempPath(), deep + QStringLiteral("/tmp"));

        SingleInstance first(deep + QStringLiteral("/data"));
        QVERIFY(first.claim());
        QVERIFY2(first.serverName().toUtf8().size() < 108, qPrintable(first.serverName()));
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(deep + QStringLiteral("/data"));
        QVERIFY(!second.claim());
        QTRY_COMPARE(raised.count(), 1);
    }

    // Only the one word raises the window; anything else on the socket is dropped.
    void otherWordsAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("another word") << QByteArray("open /etc/passwd\n");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("a flood") << QByteArray(1 << 20, 'x');
    }
    void otherWordsAreIgnored()
    {
        QFETCH(QByteArray, sent);
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QLocalSocket socket;
        socket.connectToServer(first.serverName());
        QVERIFY(socket.waitForConnected(1000));
        socket.write(sent);
        socket.flush();
        QTest::qWait(200);
        socket.abort();
        QTest::qWait(100);
        QCOMPARE(raised.count(), 0);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
