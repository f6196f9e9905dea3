// What a server or a classmate sends, read with care: file names cleaned before use, types that
// could run code never launched, JSON nested too deep refused, numbers range-checked, and working
// copies kept private.

#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "base/Failures.h"
#include "base/FileSafety.h"
#include "base/JsonText.h"
#include "base/MediaPlatformNative.h"
#include "base/PrivateFiles.h"
#include "chat/ChatsPage.h"
#include "chat/DirectChatsPage.h"
#include "frame/HeldFile.h"
#include "frame/ShowToastError.h"
#include "portal/ClassSessionsPage.h"
#include "server/Session.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace zefamo;

namespace {
// Written as code points because these characters are invisible in an editor. RLO forces the text
// after it to run right to left; FSI and PDI open and close a stretch whose direction does not
// affect its surroundings.
const QChar RLO(0x202E);
const QChar FSI(0x2068);
const QChar PDI(0x2069);
} // namespace

// Follows received data along its path. A name is cleaned, then name, content and executable mark
// decide whether a file could run; openMedia launches a harmless copy and holds the other kind,
// and HeldFile saves or drops what was held. The last group feeds odd JSON to the parser and to
// the rows built from it. Tests that write copies take their folder from PrivateFiles, so its
// state must be set up before openMedia is called.
class FileSafetyTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so a toast shown earlier
    // cannot affect what takeToast() returns.
    void init() { ShowToastError::resetMemory(); }

    // ---- names -------------------------------------------------------------------------------

    void namesAreCleanedBeforeUse_data()
    {
        // The expected name is also fed back in as input by the test, so each value here must
        // itself be a name that cleaning leaves alone.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        // U+200C is a format character too, but Persian spelling needs it, so it stays while the
        // direction marks below are removed.
        QTest::newRow("persian with its joiner")
            << QStringLiteral("جزوهٔ فصل\u200Cها.pdf") << QStringLiteral("جزوهٔ فصل\u200Cها.pdf");
        // "photo<RLO>gpj.exe" shows as "photoexe.jpg"; without the override it reads as it is.
        QTest::newRow("right-to-left override")
            << QStringLiteral("photo") + RLO + QStringLiteral("gpj.exe") << "photogpj.exe";
        QTest::newRow("isolates and marks")
            << QStringLiteral("a\u2066b\u2067c\u2068d\u2069e\u200Ef\u200Fg\u061Ch.txt") << "abcdefgh.txt";
        // Covers the three ranges of control characters: those below U+0020, DEL at U+007F, and
        // U+0085 from the block above it.
        QTest::newRow("control characters")
            << QStringLiteral("line\nbreak\ttab\x01\x7F\u0085.pdf") << "linebreaktab.pdf";
        // Dots and spaces are stripped from the end in any mixture; taking off one kind and then
        // the other once would leave some behind. Windows ignores them there, so the name would
        // really be setup.exe.
        QTest::newRow("trailing dots and spaces") << "setup.exe. . ."
                                                  << "setup.exe";
        QTest::newRow("leading spaces") << "   notes.txt"
                                        << "notes.txt";
        // Windows reserves such names for devices in every folder; the underscore makes it an
        // ordinary file name.
        QTest::newRow("device name") << "CON"
                                     << "_CON";
        QTest::newRow("device name with extension") << "nul.txt"
                                                    << "_nul.txt";
        // The part before the first dot is what counts: "Com1" and not "Com1.tar". Its case is
        // kept.
        QTest::newRow("device name, any case, two dots") << "Com1.tar.gz"
                                                         << "_Com1.tar.gz";
        // Windows also takes the superscript digits 1 to 3 as the number of a COM or LPT device.
        QTest::newRow("device with superscript digit")
            << QStringLiteral("LPT\u00B9.txt") << QStringLiteral("_LPT\u00B9.txt");
        // The whole base must match a device name; a name that merely begins with one is left
        // alone.
        QTest::newRow("not a device") << "console.txt"
                                      << "console.txt";
        // When cleaning leaves nothing, the name becomes "file", so a caller never gets an empty
        // one.
        QTest::newRow("only dots") << "..."
                                   << "file";
        QTest::newRow("only marks") << QString(RLO) << "file";
        QTest::newRow("hidden file") << ".bashrc"
                                     << ".bashrc";
        // At most 120 characters and 200 bytes of UTF-8 (a Persian letter takes two).
        QTest::newRow("long latin name keeps its extension")
            << QString(300, u'b') + QStringLiteral(".pdf") << QString(116, u'b') + QStringLiteral(".pdf");
        // Here the byte limit is the one that bites: 98 letters of two bytes make 196, and ".pdf"
        // brings it to 200, though the name has only 102 characters. In the Latin row above it is
        // the other limit: 116 + 4 = 120.
        QTest::newRow("long persian name keeps its extension")
            << QString(300, u'ب') + QStringLiteral(".pdf") << QString(98, u'ب') + QStringLiteral(".pdf");
        // Each emoji takes four bytes in UTF-8 and two QChars. 49 of them and ".png" make 196 + 4
        // = 200 bytes; a cut in the middle of a pair would leave half a character.
        QTest::newRow("long name never halves a character")
            << QString::fromUcs4(U"\U0001F600").repeated(100) + QStringLiteral(".png")
            << QString::fromUcs4(U"\U0001F600").repeated(49) + QStringLiteral(".png");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c.txt") << "abc.txt";
        // A last piece of 200 characters is not treated as an extension to be saved. The name is
        // simply cut at 120: "a." and 118 letters.
        QTest::newRow("long last piece is no extension")
            << QStringLiteral("a.") + QString(200, u'x') << QStringLiteral("a.") + QString(118, u'x');
        // Before the cut the base is "nul", spaces and an x, which is no device. Cut to 116
        // characters it is "nul" and 113 spaces, and trimming those leaves "nul". The device check
        // therefore has to come after shortening and trimming.
        QTest::newRow("shortening leaves a device name")
            << QStringLiteral("nul") + QString(200, u' ') + QStringLiteral("x.pdf") << "_nul.pdf";
        QTest::newRow("shortening leaves a device name, no extension")
            << QStringLiteral("COM1") + QString(200, u' ') + QStringLiteral("x") << "_COM1";
        // Half of a pair has no UTF-8 form, so U+FFFD takes its place. The same row drops the
        // folder "a/" and turns the question mark into an underscore.
        QTest::newRow("half of a surrogate pair")
            << QStringLiteral("a/b?c") + QChar(0xD800) + QStringLiteral("d.txt")
            << QStringLiteral("b_c\uFFFDd.txt");
        // The whole road of a received name: folders dropped, characters Windows refuses replaced,
        // then cleaned.
        QTest::newRow("all together")
            << QStringLiteral("../x/") + RLO + QStringLiteral("aux?.txt .") << "aux_.txt";
    }
    void namesAreCleanedBeforeUse()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QCOMPARE(MediaPlatformNative::name(input), name);
        // Both limits are checked on each row, as either can be the tighter one. size() counts
        // UTF-16 units, so a character outside the basic plane counts as two.
        QVERIFY(MediaPlatformNative::name(input).size() <= FileSafety::kMaxNameLength);
        QVERIFY(MediaPlatformNative::name(input).toUtf8().size() <= FileSafety::kMaxNameBytes);
        // Cleaned once is cleaned: a copy's name and the name it is later saved under agree.
        QCOMPARE(MediaPlatformNative::name(name), name);
    }

    void typesThatRunCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("runs");
        // The names mix upper and lower case on purpose: the extension is matched without regard
        // to case.
        for (const char *name :
             {"run.bat",       "RUN.CMD", "setup.exe", "x.msi", "s.ps1", "v.vbs", "w.js",          "link.lnk",
              "site.url",      "k.reg",   "p.cpl",     "j.jar", "h.hta", "d.iso", "start.desktop", "go.sh",
              "tool.AppImage", "pkg.deb", "x.scr",     "x.pif", "x.com", "x.wsf", "x.chm",         "x.py"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << true;
        // "bat" and "exe" have no dot, so they are whole names and not extensions.
        for (const char *name : {"notes.pdf", "a.docx", "b.xlsx", "c.png", "d.mp3", "e.zip", "f.txt", "g.wav",
                                 "bat", "exe", "readme", "archive.tar.gz"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
        // What the system will see once marks and trailing dots are gone.
        QTest::newRow("trailing dot") << "setup.exe." << true;
        // The name is passed as received, so runsCode has to look past the trailing characters
        // itself and cannot count on a cleaned name.
        QTest::newRow("trailing space") << "setup.bat " << true;
        // On screen this reads "invoiceexe.pdf", while the stored name ends in .exe.
        QTest::newRow("override hides .exe")
            << QStringLiteral("invoice") + RLO + QStringLiteral("fdp.exe") << true;
        // Only the last extension counts, as this row and the next show: .pdf.exe runs, .exe.pdf
        // does not.
        QTest::newRow("double extension") << "report.pdf.exe" << true;
        QTest::newRow("executable extension first") << "report.exe.pdf" << false;
    }
    void typesThatRunCode()
    {
        QFETCH(QString, name);
        QFETCH(bool, runs);
        QCOMPARE(FileSafety::runsCode(name), runs);
    }

    // The content and the executable mark decide too, whatever the name says.
    void filesThatRunCodeWhateverTheirName_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("runs");
        // Has bytes above 0x7F, as real PDF files do, so binary content alone must not count as a
        // program.
        QTest::newRow("a pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\n1 0 obj\n") << false << false;
        QTest::newRow("plain text") << QByteArray("سلام، این یک یادداشت است.\n") << false << false;
        // The literal is split after \x7f because E is a hexadecimal digit and would be taken into
        // the escape. The length 20 is given because the header contains zero bytes, at which the
        // text would otherwise end.
        QTest::newRow("a program (ELF)") << QByteArray("\x7f"
                                                       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0",
                                                       20)
                                         << false << true;
        QTest::newRow("a shell script") << QByteArray("#!/bin/sh\nrm -rf ~\n") << false << true;
        QTest::newRow("a desktop entry")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c x\n") << false << true;
        // The content is harmless here, so the executable mark alone must be enough.
        QTest::newRow("marked executable") << QByteArray("%PDF-1.4\n") << true << true;
    }
    void filesThatRunCodeWhateverTheirName()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, runs);
        QTemporaryDir dir;
        // The name is the same harmless one in each row, so a true result can come only from the
        // content or the mark.
        const QString path = dir.filePath(QStringLiteral("notes.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before the check so that the buffered bytes are on disk when fileRunsCode reads
        // the path.
        file.close();
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        QCOMPARE(FileSafety::fileRunsCode(path), runs);
    }

    void namesShownAreIsolated()
    {
        // The wrapped name keeps its own direction inside a right-to-left sentence, so its
        // extension is not moved by the text around it.
        QCOMPARE(FileSafety::isolated(QStringLiteral("setup.bat")), FSI + QStringLiteral("setup.bat") + PDI);
        // The name is cleaned before it is wrapped. An override left inside the isolate would
        // still reverse "tab.exe" in the very sentence that warns about it.
        const QString warning = HeldFile::warning(QStringLiteral("a") + RLO + QStringLiteral("tab.exe"));
        QVERIFY(warning.startsWith(FSI + QStringLiteral("atab.exe") + PDI));
        QVERIFY(!warning.contains(RLO));
    }

    // ---- opening and saving ------------------------------------------------------------------

    // A file that could run code is never handed to the launcher; its copy is held for the
    // student's choice. Every other file opens as before.
    void openingHoldsWhatCouldRunCode()
    {
        TestEnv env;
        RecordingLauncher launcher;
        // Held for its name; the lecture.pdf below is held for its content, an ELF header,
        // although its name is harmless.
        const OpenedCopy bat =
            runTask(MediaPlatformNative::openMedia("@echo off\r\ndel *.*", QStringLiteral("run.bat")));
        QVERIFY(bat.held);
        // The copy must exist on disk even though nothing was launched, because saving it later
        // starts from this path.
        QVERIFY(QFile::exists(bat.path));
        const OpenedCopy disguised =
            runTask(MediaPlatformNative::openMedia(QByteArray("\x7f"
                                                              "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0",
                                                              20),
                                                   QStringLiteral("lecture.pdf")));
        QVERIFY(disguised.held);
        QVERIFY(launcher.opened.isEmpty());
        const OpenedCopy pdf =
            runTask(MediaPlatformNative::openMedia("%PDF-1.4\n", QStringLiteral("lecture.pdf")));
        QVERIFY(!pdf.held);
        // The same launcher served all three calls, so a list with exactly this one address also
        // shows that neither held file was opened in the meantime.
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl::fromLocalFile(pdf.path)});
    }

    void copiesArePrivate()
    {
        TestEnv env;
        RecordingLauncher launcher;
        const OpenedCopy pdf =
            runTask(MediaPlatformNative::openMedia("%PDF-1.4\n", QStringLiteral("lecture.pdf")));
        const QString folder = PrivateFiles::folder();
        QVERIFY(pdf.path.startsWith(folder + u'/'));
        QVERIFY(!pdf.path.startsWith(QDir::tempPath() + QStringLiteral("/chat-")));
        // Every right of the group and of others, as one mask. An empty overlap with it means that
        // only the owner has access.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // On a folder the execute right is the right to enter it, so the owner needs it while the
        // others must lack it.
        QVERIFY(QFile::permissions(folder) & QFileDevice::ExeOwner);
        QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(pdf.path) & others, QFileDevice::Permissions());
        QVERIFY(MediaPlatformNative::recordingPath().startsWith(folder + QStringLiteral("/voice-")));
        // A folder that others could enter is closed again.
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
        // The call is more than a lookup: asking for the folder again is what takes the added
        // rights away, so it has to come before the check on the next line.
        QCOMPARE(PrivateFiles::folder(), folder);
        QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    // Where the copies go when no test chooses: the user's own cache folder, not the shared
    // temporary one.
    void copiesLiveInTheUsersCacheFolder()
    {
        // Test mode moves the standard locations to separate ones. Without it the removal at the
        // end of this test would delete the user's real cache folder.
        QStandardPaths::setTestModeEnabled(true);
        // A guard, because a failing check returns early and test mode would then stay on for the
        // tests that follow.
        const auto restore = qScopeGuard([] { QStandardPaths::setTestModeEnabled(false); });
        // Clears the folder chosen for tests, so that folder() falls back to the one used in
        // normal running.
        PrivateFiles::setFolderForTests({});
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(!cache.isEmpty());
        QCOMPARE(PrivateFiles::folder(), cache + QStringLiteral("/copies"));
        QVERIFY(!PrivateFiles::folder().startsWith(QDir::tempPath() + u'/'));
        QVERIFY(MediaPlatformNative::recordingPath().startsWith(cache + QStringLiteral("/copies/voice-")));
        // Copies of received files begin with "chat-" and recordings with "voice-", in the same
        // folder.
        QVERIFY(MediaPlatformNative::temporaryCopyPath(QStringLiteral("a.pdf"))
                    .startsWith(cache + QStringLiteral("/copies/chat-")));
        QDir(cache).removeRecursively();
    }

    void signingOutRemovesCopies()
    {
        TestEnv env;
        env.signIn();
        RecordingLauncher launcher;
        const OpenedCopy pdf =
            runTask(MediaPlatformNative::openMedia("%PDF-1.4\n", QStringLiteral("lecture.pdf")));
        // Seen to exist first; otherwise its absence after signing out would prove nothing.
        QVERIFY(QFile::exists(pdf.path));
        // clear() is a task, so it is run to its end before the folder is looked at.
        runTask(Session::clear());
        QVERIFY(!QFile::exists(pdf.path));
    }

    void oldCopiesGoAtStart()
    {
        TestEnv env;
        const QString folder = PrivateFiles::folder();
        QFile old(folder + QStringLiteral("/chat-1-old.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The file must be open for its time to be set. Nothing is written afterwards, since that
        // would renew the time: it stays at two days, past the 24 hours used below, while the
        // second file is only moments old.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        old.close();
        QFile fresh(folder + QStringLiteral("/chat-2-fresh.pdf"));
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        fresh.close();
        PrivateFiles::removeOlderThan(std::chrono::hours(24));
        QVERIFY(!old.exists());
        QVERIFY(fresh.exists());
    }

    void savingPutsTheFileWhereTheStudentChose()
    {
        TestEnv env;
        RecordingLauncher launcher;
        QTemporaryDir target;
        const OpenedCopy held =
            runTask(MediaPlatformNative::openMedia("@echo off", QStringLiteral("run.bat")));
        QVERIFY(held.held);
        HeldFile file;
        // The spy is attached before hold(), so that a signal sent from within that call is
        // counted.
        QSignalSpy asked(&file, &HeldFile::confirmationNeeded);
        // The name comes in raw, with a folder step and an override, apart from the path of the
        // copy. HeldFile has to clean it before showing it or saving under it.
        file.hold(held.path, QStringLiteral("../") + RLO + QStringLiteral("run.bat"));
        QCOMPARE(asked.size(), 1);
        QVERIFY(file.active());
        QVERIFY(file.message().contains(FSI + QStringLiteral("run.bat") + PDI));
        // A file of that name is already there: it stays, and the new one takes a number.
        QFile existing(target.filePath(QStringLiteral("run.bat")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        // Takes the folder the student chose, not a full file name; the name comes from the one
        // given to hold().
        file.save(QUrl::fromLocalFile(target.path()));
        QCOMPARE(takeToast(), HeldFile::savedMessage);
        QVERIFY(!file.active());
        // After a successful save the private copy is removed and the hold is over, so a single
        // file remains, where the student put it.
        QVERIFY(!QFile::exists(held.path));
        // The number goes before the extension: run.bat becomes "run (2).bat", which keeps its
        // type.
        QFile saved(target.filePath(QStringLiteral("run (2).bat")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("@echo off"));
        // The saved file carries no execute right for anyone, so keeping it does not make it ready
        // to start.
        QVERIFY(
            !(saved.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("mine"));
        QVERIFY(launcher.opened.isEmpty());
    }

    void savingToAFolderThatIsNotThereSaysSoAndKeepsTheFile()
    {
        TestEnv env;
        RecordingLauncher launcher;
        const OpenedCopy held =
            runTask(MediaPlatformNative::openMedia("@echo off", QStringLiteral("run.bat")));
        HeldFile file;
        file.hold(held.path, QStringLiteral("run.bat"));
        // This folder is never created, so the save fails when it tries to write there.
        file.save(QUrl::fromLocalFile(env.dir.filePath(QStringLiteral("missing"))));
        QCOMPARE(takeToast(), MediaPlatformNative::saveFailedMessage);
        // A failed save leaves the hold active, so the student can choose another folder. The copy
        // goes only with drop() below.
        QVERIFY(file.active());
        file.drop();
        QVERIFY(!QFile::exists(held.path));
    }

    // ---- JSON --------------------------------------------------------------------------------

    void depthIsLimited_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        // Builds balanced brackets, so lists(3) is [[[]]]. Apart from its depth the text is valid
        // JSON, and a refusal can have no other cause.
        const auto lists = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        QByteArray objects;
        for (int i = 0; i < 65; ++i)
            objects += "{\"a\":";
        objects += "1" + QByteArray(65, '}');
        // The limit itself is still accepted; one level more, as lists or as objects, is refused.
        QTest::newRow("64 lists") << lists(64) << true;
        QTest::newRow("65 lists") << lists(65) << false;
        QTest::newRow("65 objects") << objects << false;
        // Must come back as a refused value like the 65 lists; a crash on such depth would end the
        // whole test run.
        QTest::newRow("200 000 lists") << lists(200'000) << false;
        // Brackets within a string are text and add no depth, otherwise a message full of them
        // could not be read.
        QTest::newRow("brackets inside a string")
            << QByteArray("{\"m\":\"" + QByteArray(500, '[') + "\"}") << true;
        // The escaped quote does not close the string. If it were taken as the end, the 500 braces
        // after it would count as levels.
        QTest::newRow("escaped quote inside a string")
            << QByteArray("{\"m\":\"\\\"" + QByteArray(500, '{') + "\"}") << true;
        // 33 lists and 33 objects in turn make 66 levels. Neither kind reaches 64 alone, so this
        // fails only if both share one count.
        QByteArray mixed;
        for (int i = 0; i < 33; ++i)
            mixed += "[{\"a\":";
        mixed += "1";
        for (int i = 0; i < 33; ++i)
            mixed += "}]";
        QTest::newRow("lists and objects, 66 deep") << mixed << false;
    }
    void depthIsLimited()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, read);
        const Json value = parseJson(json);
        // A refusal shows as a discarded value and not as an exception, so callers have to test
        // for it.
        QCOMPARE(!value.is_discarded(), read);
    }

    void numbersAreRangeChecked_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id"); // -1: none
        QTest::addColumn<qint64>("count");
        QTest::newRow("integer") << QByteArray("12") << qint64(12) << qint64(12);
        QTest::newRow("whole float") << QByteArray("12.0") << qint64(12) << qint64(12);
        // An id has to be whole, so 12.5 gives none, while a count drops the fraction and gives
        // 12.
        QTest::newRow("fraction") << QByteArray("12.5") << qint64(-1) << qint64(12);
        // A count never goes below zero: -3 becomes 0.
        QTest::newRow("negative") << QByteArray("-3") << qint64(-1) << qint64(0);
        // Beyond the int64 range, which ends near 9.2e18, there is no id. A count stops at 2^53,
        // the end of the range in which a double still holds each whole number exactly.
        QTest::newRow("1e19") << QByteArray("1e19") << qint64(-1) << (qint64(1) << 53);
        // The largest unsigned 64-bit number. A plain cast to qint64 would turn it into -1, so the
        // range has to be checked before converting.
        QTest::newRow("unsigned beyond int64")
            << QByteArray("18446744073709551615") << qint64(-1) << (qint64(1) << 53);
        QTest::newRow("1e300") << QByteArray("1e300") << qint64(-1) << (qint64(1) << 53);
        // Digits in quotes are text and are not converted.
        QTest::newRow("text") << QByteArray("\"12\"") << qint64(-1) << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(-1) << qint64(0);
    }
    void numbersAreRangeChecked()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(qint64, count);
        const Json value = parseJson(json);
        // jsonId may hold no value; -1 stands for that here, as the table's negative number gives
        // no id.
        QCOMPARE(jsonId(value).value_or(-1), id);
        QCOMPARE(jsonCount(value), count);
    }

    // Through the rows the student sees: an odd number gives a sane row.
    void rowsStaySaneOnOddNumbers()
    {
        const QVariantMap huge =
            ChatsPage::rowOf(parseJson(R"({"classId":1e19,"unreadCount":1e19,"className":"x"})"));
        QVERIFY(!huge.value(QStringLiteral("openable")).toBool());
        // The badge shows the capped count, 2^53 = 9007199254740992, in Persian digits. The id in
        // the same object has no cap to fall back on, so the row just cannot be opened.
        QCOMPARE(huge.value(QStringLiteral("unread")).toString(), QStringLiteral("۹۰۰۷۱۹۹۲۵۴۷۴۰۹۹۲"));
        const QVariantMap negative = ChatsPage::rowOf(parseJson(R"({"classId":-4,"unreadCount":-2})"));
        QVERIFY(!negative.value(QStringLiteral("openable")).toBool());
        // The count -2 becomes 0, and a zero count leaves the badge empty.
        QCOMPARE(negative.value(QStringLiteral("unread")).toString(), QString());
        const QVariantMap fraction =
            DirectChatsPage::rowOf(parseJson(R"({"recipientId":3.5,"recipientType":"Teacher"})"));
        QVERIFY(!fraction.value(QStringLiteral("openable")).toBool());
        const QVariantMap whole =
            DirectChatsPage::rowOf(parseJson(R"({"recipientId":3.0,"recipientType":"Teacher"})"));
        // 3.0 is whole and so gives the id 3, whereas 3.5 above made a row that cannot be opened.
        QCOMPARE(whole.value(QStringLiteral("recipientId")).toLongLong(), 3);
        // number() only displays a value, so it does not cap: a large float is shown with an
        // exponent, 17.5 gets two decimals, and the largest unsigned number appears with all its
        // digits.
        QCOMPARE(SessionDetail::number(parseJson("1e19")), QStringLiteral("۱e+۱۹"));
        QCOMPARE(SessionDetail::number(parseJson("17.5")), QStringLiteral("۱۷.۵۰"));
        QCOMPARE(SessionDetail::number(parseJson("18446744073709551615")),
                 QStringLiteral("۱۸۴۴۶۷۴۴۰۷۳۷۰۹۵۵۱۶۱۵"));
    }
};

QTEST_MAIN(FileSafetyTest)
#include "tst_filesafety.moc"
