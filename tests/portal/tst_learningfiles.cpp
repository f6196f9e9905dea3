/*
 * Drives a LearningFileTile through whole downloads against the scripted server in TestEnv, and
 * loads the class and course detail pages from the same server. A download test signs in,
 * registers a route, gives the tile a JSON record and calls open(), then runs the event loop until
 * busy() turns false. The outcome is read from the server's requests, the launcher's opened list,
 * the toast and the folder of working copies. The navigator, the toast, that folder and the stall
 * limit are shared by the whole process, so a test that changes them for itself must put them back
 * or rely on init().
 */
#include "RecordingLauncher.h"
#include "TestEnv.h"
#include "server/OfflineStore.h"

#include "base/JsonText.h"
#include "base/MediaPlatformNative.h"
#include "base/Navigator.h"
#include "base/PrivateFiles.h"
#include "frame/HeldFile.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"
#include "portal/ClassDetailPage.h"
#include "portal/CourseDetailPage.h"
#include "portal/LearningFileTile.h"
#include "server/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace zefamo;
using Reply = RecordingServer::Reply;

namespace {
// Removes the temporary copies it was handed.
class CopyRemovingLauncher : public RecordingLauncher
{
public:
    // The copies go when the launcher leaves scope, so a test can still read them through opened
    // before it ends. Removing a path that is already gone merely returns false.
    ~CopyRemovingLauncher() override
    {
        for (const QUrl &url : opened)
            QFile::remove(url.toLocalFile());
    }
};

// The literals hold Persian text as UTF-8 bytes, which is why they are decoded as UTF-8 before the
// tile or page gets them.
QString record(const QByteArray &json)
{
    return QString::fromUtf8(json);
}
} // namespace

// Qt Test finds the tests through the private slots. init() runs before each test and again before
// each data row; a slot ending in _data fills the table for the slot it is named after and is not
// a test itself.
class LearningFilesTest : public QObject
{
    Q_OBJECT
private slots:
    // The navigator outlives a test, so the route names set by classDetailWithoutName() are
    // cleared here and the stack starts again from StudentShell.
    void init()
    {
        StudentApp::studentNavigatorKey().setKnownRoutes({});
        StudentApp::studentNavigatorKey().attach(QStringLiteral("StudentShell"));
    }

    void acceptedPaths_data();
    void acceptedPaths();
    void refusedPathSendsNothing();
    void downloadOpensTheFile();
    void serverFailuresBecomeToasts_data();
    void serverFailuresBecomeToasts();
    void unauthorisedSignsOutWithoutToast();
    void lateRefusalOfAnOldSessionEndsNothing();
    void serverCookiesAreNeitherKeptNorSent();
    void doublePressStartsOneDownload();
    void largeFileIsWrittenAsItArrives();
    void brokenOrClosedDownloadLeavesNoCopy_data();
    void brokenOrClosedDownloadLeavesNoCopy();
    void closedRowEndsSilently();
    void rowTexts();
    void fileThatCouldRunCodeIsHeldNotOpened_data();
    void fileThatCouldRunCodeIsHeldNotOpened();
    void fullDiskRemovesThePartAndSaysSo();
    void longRefusalIsReadOnlyForItsMessage();
    void tricklingFileEnds();

    void classDetailLoadsFiles();
    void classDetailWithoutName();
    void courseDetailFallsBackToThePassedTitle();
};

// Three shapes are accepted: class file, course file and learning task, with ASCII digits for the
// ids and nothing before or after. The other rows must be refused.
void LearningFilesTest::acceptedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("class file") << "/api/portal/classes/12/files/7/download" << true;
    QTest::newRow("course file") << "/api/portal/courses/3/files/44/download" << true;
    QTest::newRow("task file") << "/api/learning/classes/9/tasks/2/download" << true;
    QTest::newRow("trailing slash") << "/api/portal/classes/12/files/7/download/" << false;
    QTest::newRow("chat route") << "/api/chat/files/7/download" << false;
    QTest::newRow("full address") << "https://evil.example/api/portal/classes/1/files/1/download" << false;
    QTest::newRow("query") << "/api/portal/classes/1/files/1/download?x=1" << false;
    QTest::newRow("not digits") << "/api/portal/classes/a/files/1/download" << false;
    // ۱ is a decimal digit in Unicode, so a check such as QChar::isDigit() would take it. The row
    // demands a check for 0 to 9.
    QTest::newRow("persian digits") << "/api/portal/classes/۱/files/1/download" << false;
    QTest::newRow("upper case") << "/API/portal/classes/1/files/1/download" << false;
    QTest::newRow("leading blank") << " /api/portal/classes/1/files/1/download" << false;
    // In a regular expression "$" also matches just before a final line break, so a pattern closed
    // with it would let this row through. The match has to reach the very end of the string.
    QTest::newRow("trailing line break") << "/api/portal/classes/1/files/1/download\n" << false;
    QTest::newRow("line break inside") << "/api/portal/classes/1/files/1/download\n/x" << false;
    QTest::newRow("empty") << "" << false;
}

void LearningFilesTest::acceptedPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(LearningFileTile::isAcceptedPath(path), accepted);
}

// The path is checked before the network is touched: the request count stays 0 although a session
// is signed in and could send one.
void LearningFilesTest::refusedPathSendsNothing()
{
    TestEnv env;
    env.signIn();
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"title":"x","file":"/api/chat/files/7/download"})"));
    tile.open();
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(env.server.requestCount(), 0);
    QCOMPARE(ToastHost::instance().text(),
             QStringLiteral("آدرس فایل معتبر نیست؛ نسخه جدید سرور باید نصب شود."));

    // A record with no "file" at all ends with the same toast as one whose path is refused.
    LearningFileTile missing;
    missing.setRecordJson(record(R"({"title":"x"})"));
    ShowToastError::resetMemory();
    missing.open();
    QTRY_VERIFY(!missing.busy());
    QCOMPARE(ToastHost::instance().text(),
             QStringLiteral("آدرس فایل معتبر نیست؛ نسخه جدید سرور باید نصب شود."));
}

void LearningFilesTest::downloadOpensTheFile()
{
    TestEnv env;
    env.signIn(QStringLiteral("file-token"));
    CopyRemovingLauncher launcher;
    env.server.route("GET", "/api/portal/classes/12/files/7/download", Reply::text(200, "%PDF-1.4 content"));
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"title":"جزوه","file":"/api/portal/classes/12/files/7/download"})"));
    tile.open();
    // open() only starts the download. The tile is busy by the time it returns, and the answer is
    // handled once the wait below runs the event loop.
    QVERIFY(tile.busy());
    QTRY_VERIFY(!tile.busy());
    // The tile sends the token of the current session as a bearer token, here the one given to
    // signIn() above.
    QCOMPARE(env.server.requests().constFirst().header("Authorization"), QByteArray("Bearer file-token"));
    QCOMPARE(launcher.opened.size(), 1);
    const QString path = launcher.opened.constFirst().toLocalFile();
    // Kept for the account to open again; without "fileName" the copy is stored under "file".
    QVERIFY2(path.startsWith(OfflineStore::accountFolder() + QStringLiteral("/files/")), qPrintable(path));
    QVERIFY2(path.endsWith(QStringLiteral("/file")), qPrintable(path));
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 content"));
    QVERIFY(!ToastHost::instance().shown());
}

// The server's own message reaches the toast only from a JSON object whose "message" has visible
// text. HTML, an empty body, an object without the field and a message of one blank all fall back
// to the plain text.
void LearningFilesTest::serverFailuresBecomeToasts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("toast");
    QTest::newRow("404 with message")
        << 404 << QByteArray(R"({"message":"فایل حذف شده است"})") << "فایل حذف شده است";
    QTest::newRow("500 html") << 500 << QByteArray("<html>oops</html>") << "دریافت فایل ممکن نشد.";
    // A success status is not enough: an answer other than 200 brings no file and is reported as a
    // failure.
    QTest::newRow("204 is not 200") << 204 << QByteArray() << "دریافت فایل ممکن نشد.";
    QTest::newRow("403 object without message")
        << 403 << QByteArray(R"({"title":"no"})") << "دریافت فایل ممکن نشد.";
    QTest::newRow("404 blank message") << 404 << QByteArray(R"({"message":" "})") << "دریافت فایل ممکن نشد.";
}

void LearningFilesTest::serverFailuresBecomeToasts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, toast);
    TestEnv env;
    env.signIn();
    CopyRemovingLauncher launcher;
    env.server.route("GET", "/api/learning/classes/9/tasks/2/download", Reply::text(status, body));
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/learning/classes/9/tasks/2/download","fileName":"t.pdf"})"));
    tile.open();
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(ToastHost::instance().text(), toast);
    QVERIFY(launcher.opened.isEmpty());
}

// A 401 ends the session instead of being reported. The expiry hook runs once, the token leaves
// the store, and the "x" in the body is not shown.
void LearningFilesTest::unauthorisedSignsOutWithoutToast()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/portal/courses/3/files/1/download", Reply::json(401, R"({"message":"x"})"));
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/courses/3/files/1/download"})"));
    tile.open();
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(env.expiredHookRuns, 1);
    QVERIFY(!ToastHost::instance().shown());
    QVERIFY(!env.store.values.contains(Session::tokenKey));
}

// A refusal counts only against the session that sent the request. If the tile ended whichever
// session is current, the late 401 for old-token would remove new-token and run the expiry hook.
void LearningFilesTest::lateRefusalOfAnOldSessionEndsNothing()
{
    TestEnv env;
    env.signIn(QStringLiteral("old-token"));
    Reply late = Reply::json(401, R"({"message":"x"})");
    late.delayMs = 150;
    env.server.route("GET", "/api/portal/courses/3/files/1/download", late);
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/courses/3/files/1/download"})"));
    tile.open();
    // Waiting until the request has arrived makes sure that it belongs to old-token. The 150 ms
    // delay then leaves time for the second sign-in before the 401 is sent.
    QTRY_COMPARE(env.server.requestCount(), 1);
    // Another sign-in happens while the old session's refusal is on its way.
    env.signIn(QStringLiteral("new-token"));
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(env.expiredHookRuns, 0);
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("new-token"));
}

// The folder of working copies of one test, emptied and given back when it ends.
class TemporaryFolder
{
public:
    // m_dir is built before this body runs, so its path is ready to hand over. On the way out the
    // order is reversed: the destructor body takes the folder back from PrivateFiles first, and
    // only then does m_dir delete the directory.
    TemporaryFolder() { PrivateFiles::setFolderForTests(m_dir.path()); }
    ~TemporaryFolder() { PrivateFiles::setFolderForTests({}); }
    // Hidden names are asked for as well, because a part file starting with a dot would otherwise
    // be missed and the folder would look empty.
    QStringList entries() const
    {
        return QDir(path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Asks PrivateFiles and not m_dir, so that openFiles() compares with the folder exactly as the
    // downloading code sees it.
    QString path() const { return PrivateFiles::folder(); }
    // The sizes of the files in the folder this process holds open, named or not: a file written
    // without a name yet shows only here.
    QList<qint64> openFiles() const
    {
        QList<qint64> sizes;
        // On Linux this directory holds one symbolic link for each open descriptor of the process.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            // For a file without a name the kernel still reports the directory it was created in,
            // as in "/folder/#123 (deleted)", so the prefix test below finds it.
            const QString target = QFile::symLinkTarget(fds.filePath(fd));

            // The slash keeps out a sibling folder whose name merely begins the same way. The size
            // is read through the descriptor link, since the target of an unnamed file is not a
            // path that can be looked up.
            if (target.startsWith(path() + u'/'))
                sizes += QFileInfo(fds.filePath(fd)).size();
        }
        return sizes;
    }

private:
    QTemporaryDir m_dir;
};

void LearningFilesTest::largeFileIsWrittenAsItArrives()
{
    TestEnv env;
    env.signIn();
    TemporaryFolder folder;
    CopyRemovingLauncher launcher;
    // 8 MB in two parts, the second after a pause: the first is on disk, under a name that is not
    // the copy's, before the rest comes.
    QByteArray body(8 * 1024 * 1024, 'z');
    // Marks the start of each 4096-byte block with a letter: offset 0 gets 'a', 4096 gets 'b', and
    // 106496 (block 26) is back at 'a'. A block that is lost or swapped with its neighbour then
    // shows up in the comparison at the end.
    for (int i = 0; i < body.size(); i += 4096)
        body[i] = char('a' + (i / 4096) % 26);
    const qsizetype half = body.size() / 2;
    Reply slow;
    // The header announces all 8388608 bytes while 4194304 follow at once. This total is what lets
    // progress() lie between 0 and 1 during the pause.
    slow.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body.left(half);
    slow.keepOpen = true;
    slow.rest = body.mid(half);
    // The checks on the half-written file have to fit into this pause. If it were much shorter,
    // the rest could arrive before they run.
    slow.restDelayMs = 1500;
    env.server.route("GET", "/api/portal/classes/12/files/7/download", slow);
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/classes/12/files/7/download","fileName":"کتاب.pdf"})"));
    tile.open();
    // The first half is on disk while the rest is awaited, and nothing has the copy's name yet.
    const auto written = [&folder] {
        const QList<qint64> sizes = folder.openFiles();
        return sizes.size() == 1 ? sizes.constFirst() : qint64(-1);
    };
    QTRY_VERIFY(written() >= half);
    QVERIFY(tile.busy());
    // The wait accepts half or more; this pins it to exactly the 4194304 bytes sent so far, so
    // nothing received is still held back in memory.
    QCOMPARE(written(), half);
    QVERIFY2(tile.progress() > 0 && tile.progress() < 1, qPrintable(QString::number(tile.progress())));
    for (const QString &name : folder.entries())
        QVERIFY2(!name.endsWith(QStringLiteral("کتاب.pdf")), qPrintable(name));
    QTRY_VERIFY_WITH_TIMEOUT(!tile.busy(), 10000);
    QVERIFY2(!ToastHost::instance().shown(), qPrintable(ToastHost::instance().text()));
    QCOMPARE(launcher.opened.size(), 1);
    const QString copy = launcher.opened.constFirst().toLocalFile();
    // Complete, it moved (under its own name) to where the account's downloads are kept.
    QVERIFY(copy.endsWith(QStringLiteral("/کتاب.pdf")));
    QVERIFY(copy.startsWith(OfflineStore::accountFolder()));
    // The finished file was moved and not copied: the working folder is empty afterwards.
    QCOMPARE(folder.entries(), QStringList());
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == body);
}

// The two rows interrupt the same transfer from opposite ends: the server drops the connection, or
// the row is destroyed while the connection stays open.
void LearningFilesTest::brokenOrClosedDownloadLeavesNoCopy_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("closeRow");
    QTest::newRow("connection reset in the middle") << true << false;
    QTest::newRow("row closed in the middle") << false << true;
}

void LearningFilesTest::brokenOrClosedDownloadLeavesNoCopy()
{
    QFETCH(bool, reset);
    QFETCH(bool, closeRow);
    TestEnv env;
    env.signIn();
    TemporaryFolder folder;
    CopyRemovingLauncher launcher;
    Reply broken;
    // Only 1048576 of the 4000000 announced bytes are sent, so the transfer cannot count as
    // complete in either row.
    broken.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 4000000\r\n\r\n" +
                 QByteArray(1024 * 1024, 'x');
    broken.keepOpen = !reset;
    broken.reset = reset;
    env.server.route("GET", "/api/portal/classes/12/files/7/download", broken);
    auto tile = std::make_unique<LearningFileTile>();
    tile->setRecordJson(
        record(R"({"file":"/api/portal/classes/12/files/7/download","fileName":"کتاب.pdf"})"));
    tile->open();
    if (closeRow) {
        // Closing the row earlier would prove little. Once the whole first megabyte is in the open
        // file, there is a part to clean up.
        QTRY_COMPARE(folder.openFiles(), QList<qint64>{1024 * 1024});
        // From here on the tile is gone and must not be used. The short wait lets events still
        // queued for the download run before the checks.
        tile.reset();
        QTest::qWait(100);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!tile->busy(), 10000);
        QCOMPARE(ToastHost::instance().text(), LearningFileTile::transferFailedMessage);
    }
    QVERIFY(launcher.opened.isEmpty());
    // Both views are needed: entries() shows files with a name, openFiles() those still open
    // without one.
    QTRY_COMPARE(folder.entries(), QStringList());
    QTRY_COMPARE(folder.openFiles(), QList<qint64>());
}

// The cookie is set for path "/" and the second request goes to the same route, so a client that
// kept cookies would send it back.
void LearningFilesTest::serverCookiesAreNeitherKeptNorSent()
{
    TestEnv env;
    env.signIn();
    CopyRemovingLauncher launcher;
    const QByteArray body = "file body";
    Reply withCookie;
    withCookie.raw =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nSet-Cookie: sid=abc; Path=/\r\nConnection: close\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body;
    env.server.route("GET", "/api/portal/courses/3/files/1/download", withCookie);
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/courses/3/files/1/download","fileName":"a.txt"})"));
    for (int round = 0; round < 2; ++round) {
        env.clock.advance(std::chrono::seconds(1)); // each copy gets its own name
        // Downloaded again, not opened from where it was kept.
        OfflineStore::forgetFile(QStringLiteral("/api/portal/courses/3/files/1/download"));
        tile.open();
        QTRY_COMPARE(env.server.requestCount(), round + 1);
        QTRY_VERIFY(!tile.busy());
    }
    // Index 1 is the second request, the first one that could carry the cookie from the earlier
    // answer.
    QVERIFY(env.server.requests().at(1).header("Cookie").isEmpty());
    QVERIFY2(!ToastHost::instance().shown(), qPrintable(ToastHost::instance().text()));
    QCOMPARE(launcher.opened.size(), 2);
}

void LearningFilesTest::doublePressStartsOneDownload()
{
    TestEnv env;
    env.signIn();
    CopyRemovingLauncher launcher;
    Reply slow = Reply::text(200, "abc");
    // Keeps the first download running while open() is called again. The second call finds the
    // tile busy and must add neither a request nor a launch.
    slow.delayMs = 150;
    env.server.route("GET", "/api/portal/classes/1/files/1/download", slow);
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/classes/1/files/1/download","fileName":"a.txt"})"));
    tile.open();
    tile.open();
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(env.server.requestCount(), 1);
    QCOMPARE(launcher.opened.size(), 1);
}

// Deletes the tile while its request is still unanswered. The wait afterwards gives leftover
// events a chance to run, since a late handler could still raise a toast or open something.
void LearningFilesTest::closedRowEndsSilently()
{
    TestEnv env;
    env.signIn();
    CopyRemovingLauncher launcher;
    env.server.route("GET", "/api/portal/classes/1/files/1/download", Reply::never());
    auto *tile = new LearningFileTile;
    tile->setRecordJson(record(R"({"file":"/api/portal/classes/1/files/1/download"})"));
    tile->open();
    QTRY_COMPARE(env.server.requestCount(), 1);
    delete tile;
    QTest::qWait(50);
    QVERIFY(!ToastHost::instance().shown());
    QVERIFY(launcher.opened.isEmpty());
}

void LearningFilesTest::rowTexts()
{
    LearningFileTile tile;
    // With an empty record the title and date have fallback texts, while the description stays
    // empty.
    tile.setRecordJson(record(R"({})"));
    QCOMPARE(tile.title(), QStringLiteral("فایل آموزشی"));
    QCOMPARE(tile.description(), QString());
    QCOMPARE(tile.dateText(), QStringLiteral("ثبت نشده"));
    tile.setRecordJson(record(R"({"title":"ت","description":"د","createDate":"2024-01-05T00:00:00"})"));
    // The date is shown in the Solar Hijri calendar with Persian digits: Dey 1402 began on 22
    // December 2023, so 5 January 2024 is its 15th day, month 10.
    QCOMPARE(tile.dateText(), QStringLiteral("۱۴۰۲/۱۰/۱۵"));
}

// A file of a type that could run code: the row names it with its type and a warning, and the
// download ends with the student's choice instead of the launcher. The content decides too.
void LearningFilesTest::fileThatCouldRunCodeIsHeldNotOpened_data()
{
    // namedAsCode tells whether the name alone gives the type away, which the row must show before
    // anything is downloaded.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("namedAsCode");
    QTest::newRow("batch file") << QStringLiteral("تمرین.bat") << QByteArray("@echo off\r\n") << true;
    // U+202E makes the text after it display from right to left, so "fdp.exe" looks like "exe.pdf"
    // on screen. The content is given with its length of 5 because it contains a zero byte, where
    // a plain literal would end after three bytes.
    QTest::newRow("disguised by an override")
        << QStringLiteral("جزوه\u202Efdp.exe") << QByteArray("MZ\x90\0\x03", 5) << true;
    QTest::newRow("desktop entry") << QStringLiteral("start.desktop") << QByteArray("[Desktop Entry]\n")
                                   << true;
    // The name passes as a document, so runsCode() is false beforehand. The "#!" at the start of
    // the content is what has to stop the launch after the download.
    QTest::newRow("a script called pdf")
        << QStringLiteral("جزوه.pdf") << QByteArray("#!/bin/sh\nrm -rf ~\n") << false;
}

void LearningFilesTest::fileThatCouldRunCodeIsHeldNotOpened()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, namedAsCode);
    TestEnv env;
    env.signIn();
    TemporaryFolder folder;
    CopyRemovingLauncher launcher;
    Reply file = Reply::text(200, content);
    // The rows share one neutral content type, so the outcome depends on name and content and not
    // on the header.
    file.contentType = "application/octet-stream";
    env.server.route("GET", "/api/portal/classes/12/files/7/download", file);
    LearningFileTile tile;
    // The name differs from row to row, so the record is built as a Json value and dump() takes
    // care of quoting and escaping.
    tile.setRecordJson(QString::fromStdString(Json{
        {"title", "تمرین"},
        {"file", "/api/portal/classes/12/files/7/download"},
        {"fileName", toStd(fileName)}}.dump()));
    QCOMPARE(tile.runsCode(), namedAsCode);
    if (namedAsCode) {
        // The real name, with its type and no reordering mark, beside the warning.
        QVERIFY2(tile.warning().contains(MediaPlatformNative::name(fileName)), qPrintable(tile.warning()));
        QVERIFY(!tile.warning().contains(QChar(0x202E)));
    }
    // The spy has to be connected before open(), or a signal emitted during the download would go
    // uncounted.
    QSignalSpy asked(tile.held(), &HeldFile::confirmationNeeded);
    tile.open();
    QTRY_VERIFY(!tile.busy());
    QVERIFY(launcher.opened.isEmpty());
    QCOMPARE(asked.size(), 1);
    QVERIFY(tile.held()->active());
    QVERIFY(tile.held()->message().contains(MediaPlatformNative::name(fileName)));
    QVERIFY2(!ToastHost::instance().shown(), qPrintable(ToastHost::instance().text()));
    // While the student decides, the finished copy waits in the working folder under a name.
    QCOMPARE(folder.entries().size(), 1);
    // "Do not open" lets go of the copy.
    tile.held()->drop();
    QCOMPARE(folder.entries(), QStringList());
}

// A disk that fills half-way: the part written is removed and the student is told in Persian.
void LearningFilesTest::fullDiskRemovesThePartAndSaysSo()
{
    TestEnv env;
    env.signIn();
    TemporaryFolder folder;
    CopyRemovingLauncher launcher;
    env.server.route("GET", "/api/portal/classes/12/files/7/download",
                     Reply::text(200, QByteArray(3 * 1024 * 1024, 'x')));
    // Files of this process may not grow past 1 MB, as on a full disk (the signal that would end
    // the process is ignored, so the write fails instead).
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, which is what allows an
    // ordinary process to raise the soft one again afterwards. The 3145728 bytes of the reply pass
    // the new limit of 1048576 after a third.
    rlimit small = old;
    small.rlim_cur = 1024 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A failed check returns from the test at once, so the guard is what keeps the small limit
    // from reaching later tests. The limit is raised before the signal handler comes back; the
    // other way round, a write in between could end the process.
    const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldSignal);
    });
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/classes/12/files/7/download","fileName":"کتاب.pdf"})"));
    tile.open();
    QTRY_VERIFY_WITH_TIMEOUT(!tile.busy(), 10000);
    // A failed write has its own message, distinct from the one for a broken connection.
    QCOMPARE(ToastHost::instance().text(), GrowingCopy::writeFailedMessage);
    QVERIFY(launcher.opened.isEmpty());
    // Nothing left, named or not (a part being written has no name yet).
    QTRY_COMPARE(folder.entries(), QStringList());
    QTRY_COMPARE(folder.openFiles(), QList<qint64>());
}

// A refusal is read only as far as its message needs: past that, a message at its start is no
// longer readable JSON, and the student gets the plain one.
void LearningFilesTest::longRefusalIsReadOnlyForItsMessage()
{
    TestEnv env;
    env.signIn();
    // The message stands at the very start, followed by 5242880 bytes of padding, so the object is
    // closed only far beyond what a message needs.
    const QByteArray body = R"({"message":"حذف شد","pad":")" + QByteArray(5 * 1024 * 1024, 'p') + R"("})";
    env.server.route("GET", "/api/portal/classes/12/files/7/download", Reply::json(404, body));
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/classes/12/files/7/download"})"));
    tile.open();
    QTRY_VERIFY_WITH_TIMEOUT(!tile.busy(), 10000);
    QCOMPARE(ToastHost::instance().text(), LearningFileTile::downloadFailedMessage);
    // Given the whole body, the parser does find the message. The plain toast above therefore
    // comes from the reading being cut short and not from a malformed body.
    QCOMPARE(LearningFileTile::refusalMessage(body), QStringLiteral("حذف شد"));
}

// A file that comes a byte at a time, never silent for the silence limit, ends as a broken transfer.
void LearningFilesTest::tricklingFileEnds()
{
    TestEnv env;
    env.signIn();
    TemporaryFolder folder;
    CopyRemovingLauncher launcher;
    // The limit belongs to the class and not to one tile, so the guard sets it to 90 seconds again
    // even when a check ends the test early.
    LearningFileTile::setStallLimit(std::chrono::milliseconds(1000));
    const auto restore = qScopeGuard([] { LearningFileTile::setStallLimit(std::chrono::seconds(90)); });
    Reply trickle;
    trickle.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 100000\r\n\r\n%";
    trickle.keepOpen = true;
    trickle.rest = QByteArray(99'999, 'x');
    // The pause of 100 ms is a tenth of the 1000 ms limit, so a check for silence alone would not
    // end this download. With 99999 bytes to come, the wait below succeeds only if slowness is
    // noticed too.
    trickle.restDelayMs = 100;
    trickle.trickle = true;
    env.server.route("GET", "/api/portal/classes/12/files/7/download", trickle);
    LearningFileTile tile;
    tile.setRecordJson(record(R"({"file":"/api/portal/classes/12/files/7/download","fileName":"کتاب.pdf"})"));
    tile.open();
    QTRY_VERIFY_WITH_TIMEOUT(!tile.busy(), 15000);
    QCOMPARE(ToastHost::instance().text(), LearningFileTile::transferFailedMessage);
    QVERIFY(launcher.opened.isEmpty());
    QTRY_COMPARE(folder.entries(), QStringList());
    QTRY_COMPARE(folder.openFiles(), QList<qint64>());
}

void LearningFilesTest::classDetailLoadsFiles()
{
    TestEnv env;
    env.signIn();
    // The first load fails on purpose: retry() has to lead from Failed to Ready, and the status
    // appears in the error text in Persian digits.
    env.server.route("GET", "/api/portal/classes/501/files", Reply::json(500, ""));
    ClassDetailPage page;
    page.setRecordJson(record(R"({"classId":501,"name":"پایتون","mark":18})"));
    QCOMPARE(page.title(), QStringLiteral("پایتون"));
    page.start();
    QTRY_COMPARE(page.state(), Load::Failed);
    QCOMPARE(page.errorText(), QStringLiteral("خطای سرور (۵۰۰)"));
    // Registering the same path again replaces its answer. The bare 3 in "items" is not an object
    // and is skipped, which leaves one file.
    env.server.route(
        "GET", "/api/portal/classes/501/files",
        Reply::json(200,
                    R"({"items":[{"title":"الف","file":"/api/portal/classes/501/files/1/download"},3]})"));
    page.retry();
    QTRY_COMPARE(page.state(), Load::Ready);
    QCOMPARE(page.files().size(), 1);
    // An object without "items" counts as an empty list, not as a failure.
    env.server.route("GET", "/api/portal/classes/501/files", Reply::json(200, "{}"));
    page.retry();
    // The files shown stay until the answer replaces them.
    QTRY_VERIFY(page.files().isEmpty());
    QCOMPARE(page.state(), Load::Ready);
    QCOMPARE(page.emptyText(), QStringLiteral("هنوز فایلی برای این کلاس ثبت نشده است."));
    page.start(); // only the retry loads again
    QTest::qWait(50);
    // The three requests are the first start() and the two retries; the second start() adds none.
    QCOMPARE(env.server.requestCount(), 3);
}

void LearningFilesTest::classDetailWithoutName()
{
    TestEnv env;
    env.signIn();
    // openSessions() is to push ClassSessionsPage, so this test lists it among the known routes.
    // init() empties the list again before the next test.
    StudentApp::studentNavigatorKey().setKnownRoutes(
        {QStringLiteral("StudentShell"), QStringLiteral("ClassSessionsPage")});
    ClassDetailPage page;
    page.setRecordJson(record(R"({"classId":7})"));
    QCOMPARE(page.title(), QStringLiteral("جزئیات کلاس"));
    page.openSessions();
    QCOMPARE(StudentApp::studentNavigatorKey().routes(),
             (QStringList{QStringLiteral("StudentShell"), QStringLiteral("ClassSessionsPage")}));
}

void LearningFilesTest::courseDetailFallsBackToThePassedTitle()
{
    TestEnv env;
    env.signIn();
    // Null fields must not fail the load: the teacher line shows a dash, the file list is empty,
    // and the title stays the one passed in.
    env.server.route("GET", "/api/portal/courses/31",
                     Reply::json(200, R"({"teacherName":null,"files":null})"));
    CourseDetailPage page;
    // The id goes into the request path, so it has to be set before start().
    page.setCourseId(31);
    page.setCourseTitle(QStringLiteral("پایتون"));
    page.start();
    QTRY_COMPARE(page.state(), Load::Ready);
    QCOMPARE(page.title(), QStringLiteral("پایتون"));
    QCOMPARE(page.teacherLine(), QStringLiteral("استاد: —"));
    QVERIFY(page.files().isEmpty());
    QCOMPARE(env.server.requests().constFirst().path, QByteArray("/api/portal/courses/31"));
    env.server.route(
        "GET", "/api/portal/courses/31",
        Reply::json(200, R"({"title":"پایتون مقدماتی","teacherName":"مریم","files":[{"title":"ج"}]})"));
    page.reload();
    // The state was already Ready from the first load, so waiting for it could succeed too early.
    // The new title shows that the second answer has been taken in, and that the server's title
    // wins over the passed one.
    QTRY_COMPARE(page.title(), QStringLiteral("پایتون مقدماتی"));
    QCOMPARE(page.state(), Load::Ready);
    QCOMPARE(page.teacherLine(), QStringLiteral("استاد: مریم"));
    QCOMPARE(page.files().size(), 1);
}

// Runs with a core application and no GUI, which still provides the event loop that the waits and
// the network need. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(LearningFilesTest)
#include "tst_learningfiles.moc"
