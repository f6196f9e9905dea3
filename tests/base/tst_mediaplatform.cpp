/*
 * Checks how media is copied to private files and opened, and how voice recordings are named, read
 * and removed. openMedia writes the bytes to a copy with a fresh name and hands its file URL to
 * the launcher; RecordingLauncher stands in there, keeping the URLs in opened and replying with
 * answer. FakeClock holds time still, so a path built from microseconds can be predicted. Both
 * take effect by being in scope, so they are declared before the first call. Copies outlive the
 * call that made them, so the tests delete their own or work in a temporary folder.
 */
#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "base/Failures.h"
#include "base/MediaPlatformNative.h"
#include "base/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace zefamo;

// Records what it is asked to open, and answers as told.

class MediaPlatformTest : public QObject
{
    Q_OBJECT
private slots:
    void safeNames_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        // Both kinds of slash end a folder part: the cut comes after the last one, leaving
        // "c:d?.pdf", and then ":" and "?" each become "_".
        QTest::newRow("mixed slashes and unsafe characters") << "a/b\\c:d?.pdf"
                                                             << "c_d_.pdf";
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        // Nothing left of the name: a copy is still called something.
        QTest::newRow("ends with a slash") << "folder/"
                                           << "file";
        // Seven characters give seven underscores: a replaced character is neither dropped nor
        // merged with its neighbour.
        QTest::newRow("all seven") << "<>:\"|?*.txt"
                                   << "_______.txt";
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << "passwd";
        // Only the folder part goes. Persian letters, the space and the Persian digit stay as they
        // are.
        QTest::newRow("persian") << "جزوه/فصل ۲.pdf"
                                 << "فصل ۲.pdf";
    }
    void safeNames()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QCOMPARE(MediaPlatformNative::name(input), name);
    }

    void openMediaWritesANewCopyEachTime()
    {
        FakeClock clock;
        RecordingLauncher launcher;
        const QString first =
            runTask(MediaPlatformNative::openMedia("%PDF-1.4 one", QStringLiteral("x/jozve.pdf"))).path;
        // One microsecond is enough to change the name, because the time in the path is counted in
        // microseconds.
        clock.advance(std::chrono::microseconds(1));
        const QString second =
            runTask(MediaPlatformNative::openMedia("%PDF-1.4 one", QStringLiteral("x/jozve.pdf"))).path;
        QVERIFY(first != second);
        // The clock has moved on by one since the first copy, so one is taken off to get the time
        // in its name.
        const qint64 micros = clock.now().time_since_epoch().count() - 1;
        // The folder part "x/" of the given name is dropped, and the time goes between "chat-" and
        // what is left.
        QCOMPARE(first, PrivateFiles::folder() + QStringLiteral("/chat-%1-jozve.pdf").arg(micros));
        QCOMPARE(launcher.opened, (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
        QFile copy(first);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 one"));
        QFile::remove(first);
        QFile::remove(second);
    }

    // A copy from the server is marked as downloaded, as a browser marks its downloads, so that
    // Windows warns before running a program that came from the server.
    void copiesAreMarkedAsDownloaded()
    {
        // On NTFS a colon after the file name selects a named stream of that file, so the mark
        // travels with the copy and is no second file.
        QCOMPARE(MediaPlatformNative::zoneIdentifierStream(QStringLiteral("C:/Temp/chat-1-setup.exe")),
                 QStringLiteral("C:/Temp/chat-1-setup.exe:Zone.Identifier"));
        // Zone 3 is the Internet zone. The line ends are CRLF, and the comparison is byte for
        // byte.
        QCOMPARE(MediaPlatformNative::zoneIdentifierContent(), QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n"));
        FakeClock clock;
        RecordingLauncher launcher;
        // A program is held, never opened; its copy is marked all the same.
        const OpenedCopy held = runTask(MediaPlatformNative::openMedia("MZ", QStringLiteral("setup.exe")));
        // The caller learns from held that nothing was started, and still gets the path of the
        // copy.
        QVERIFY(held.held);
        QVERIFY(launcher.opened.isEmpty());
        const QString copy = held.path;
#ifdef Q_OS_WIN
        QFile stream(MediaPlatformNative::zoneIdentifierStream(copy));
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QCOMPARE(stream.readAll(), MediaPlatformNative::zoneIdentifierContent());
#else
        // Elsewhere nothing beside the copy is written (a ":" file name would be a stray file).
        QVERIFY(!QFile::exists(MediaPlatformNative::zoneIdentifierStream(copy)));
        // The result is false where there is no such stream, so a caller can tell that no mark was
        // set.
        QVERIFY(!MediaPlatformNative::markDownloaded(copy));
#endif
        QFile::remove(copy);
    }

    void nothingToOpenWithKeepsTheCopy()
    {
        FakeClock clock;
        RecordingLauncher launcher;
        // The launcher now reports that it found no program for the file.
        launcher.answer = false;
        // Asked for before openMedia, while the clock stands still and no such file exists, so it
        // is the very path openMedia will use. The failure carries no path, so this is the only
        // way to find the copy afterwards.
        const QString expected = MediaPlatformNative::temporaryCopyPath(QStringLiteral("a.unknownext"));
        try {
            runTask(MediaPlatformNative::openMedia("data", QStringLiteral("a.unknownext")));
            // Reached only if openMedia did not throw; without it a missing failure would pass
            // unnoticed.
            QFAIL("expected a failure");
        } catch (const PlainFailure &f) {
            QCOMPARE(
                f.text(),
                QStringLiteral(
                    "Exception: برنامه‌ای برای بازکردن این نوع فایل پیدا نشد."));
        }
        // The failure concerns opening, not saving: the bytes are already on disk and stay there.
        QVERIFY(QFile::exists(expected));
        QFile::remove(expected);
    }

    void twoCopiesInOneTickBothOpen()
    {
        // The clock stands still, as a coarse system clock does between two quick downloads.
        FakeClock clock;
        RecordingLauncher launcher;
        const QString first = runTask(MediaPlatformNative::openMedia("one", QStringLiteral("جزوه.pdf"))).path;
        const QString second =
            runTask(MediaPlatformNative::openMedia("two", QStringLiteral("جزوه.pdf"))).path;
        QVERIFY(first != second);
        // Whatever sets the second path apart goes before the name, so the user's file name and
        // its extension stay whole at the end.
        QVERIFY(second.endsWith(QStringLiteral("-جزوه.pdf")));
        QCOMPARE(launcher.opened.size(), 2);
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Reading both back shows that the second copy did not overwrite the first.
        QCOMPARE(a.readAll(), QByteArray("one"));
        QCOMPARE(b.readAll(), QByteArray("two"));
        QFile::remove(first);
        QFile::remove(second);
    }

    void growingCopies()
    {
        QTemporaryDir base;
        PrivateFiles::setFolderForTests(base.path());
        // Declared after base, so it runs before base is deleted: the private folder never points
        // at a directory that is gone, even when a check returns early.
        const auto restore = qScopeGuard([] { PrivateFiles::setFolderForTests({}); });
        const QDir folder(PrivateFiles::folder());
        // Hidden files are listed too, so a leftover cannot go unseen because of its name.
        const auto names = [&folder] { return folder.entryList(QDir::Files | QDir::Hidden); };
        FakeClock clock;
        {
            // Two copies of one name finished in one tick keep their own bytes; one dropped
            // unfinished leaves nothing behind.
            GrowingCopy one, two, dropped;
            QVERIFY(one.append("on") && one.append("e") && two.append("two") && dropped.append("half"));
            QCOMPARE(one.size(), 3);
            // While a copy is still growing, no file of it shows in the folder; one appears only
            // with finish.
            QCOMPARE(names(), QStringList());
            const QString first = one.finish(QStringLiteral("جزوه.pdf"));
            const QString second = two.finish(QStringLiteral("جزوه.pdf"));
            QVERIFY(first != second);
            QVERIFY(first.startsWith(folder.path() + QStringLiteral("/chat-")));
            QVERIFY(second.endsWith(QStringLiteral("-جزوه.pdf")));
            QFile a(first), b(second);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), QByteArray("one"));
            QCOMPARE(b.readAll(), QByteArray("two"));
        }
        // The inner block has ended and all three objects are destroyed. The two finished files
        // remain, and "half" left nothing.
        QCOMPARE(names().size(), 2);
        {
            // An empty answer is still a copy.
            GrowingCopy empty;
            // finish is called without a single append, and must still give a path.
            const QString path = empty.finish(QStringLiteral("خالی.txt"));
            QCOMPARE(QFileInfo(path).size(), 0);
        }
        {
            // A folder that cannot be written gives a message, never a copy.
            // (A file stands where the folder should be: permissions would not stop root.)
            QFile blocker(base.filePath(QStringLiteral("not-a-folder")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            PrivateFiles::setFolderForTests(blocker.fileName());
            GrowingCopy copy;
            // append reports trouble by returning false and keeps the reason in failure(); it does
            // not throw.
            QVERIFY(!copy.append("x"));
            QCOMPARE(copy.failure(), MediaPlatformNative::noFolderMessage);
            try {
                // finish has no path to give here, so it throws, with the same message failure()
                // already holds.
                copy.finish(QStringLiteral("a.pdf"));
                QFAIL("finished in a missing folder");
            } catch (const PlainFailure &e) {
                QCOMPARE(e.message, copy.failure());
            }
        }
    }

    void recordings()
    {
        FakeClock clock;
        // Only a name is made here. The file does not exist until a recorder writes it.
        const QString path = MediaPlatformNative::recordingPath();
        QVERIFY(path.startsWith(PrivateFiles::folder() + QStringLiteral("/voice-")));
        QVERIFY(path.endsWith(QStringLiteral(".wav")));
        QVERIFY(!QFile::exists(path));
        // Having no recording at all is accepted, so a caller need not check before cleaning up.
        runTask(MediaPlatformNative::removeRecording(std::nullopt));
        runTask(MediaPlatformNative::removeRecording(path)); // already gone: nothing
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.close();
        // Reading leaves the file in place; removing it is a separate step.
        QCOMPARE(runTask(MediaPlatformNative::readRecording(path)), QByteArray("RIFF"));
        runTask(MediaPlatformNative::removeRecording(path));
        QVERIFY(!QFile::exists(path));
    }

    void microphoneSettings()
    {
        RecordingLauncher launcher;
        runTask(MediaPlatformNative::openMicrophoneSettings());
        // An ms-settings: address opens a page of the Windows settings app, here the one for
        // microphone privacy.
        QCOMPARE(launcher.opened.constFirst(), QUrl(QStringLiteral("ms-settings:privacy-microphone")));
        launcher.answer = false;
        // A launcher that refuses turns into a PlainFailure, so the caller has a message to show.
        QVERIFY_THROWS_EXCEPTION(PlainFailure, runTask(MediaPlatformNative::openMicrophoneSettings()));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include below is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(MediaPlatformTest)
#include "tst_mediaplatform.moc"
