#include "DemoPortal.h"
#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "base/AppConfig.h"
#include "base/AudioDevices.h"
#include "base/MediaPlatformNative.h"
#include "base/Presence.h"
#include "base/PrivateFiles.h"
#include "chat/AttachmentTile.h"
#include "chat/ChatApi.h"
#include "chat/ChatConversationPage.h"
#include "frame/HeldFile.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"
#include "server/ApiClient.h"
#include "server/Session.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtEndian>
#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;
using namespace std::chrono;

namespace {
// A recorder in place of the microphone. Like the real one it answers on a later turn of the event
// loop; a file of `recordedBytes` bytes is written at stop.
class StandInRecorder : public AudioRecorder
{
public:
    // These settings and counters live outside the recorder, so a test can change them between two
    // recordings and still read `cancels` after the page and its recorder are destroyed.
    struct Script
    {
        bool permission = true;
        bool startFails = false;
        bool stopFails = false;
        // A 44-byte WAV header plus 32000 bytes of samples, which is one second in the 16 kHz,
        // mono, 16-bit format that realMicrophoneRecordsTheSine checks.
        int recordedBytes = 44 + 32000;
        // Counts attempts, including those that then fail. Zero therefore means the page never
        // reached the recorder at all.
        int starts = 0;
        int cancels = 0;
        QString lastPath;
    };
    StandInRecorder(QObject *parent, Script *script) : AudioRecorder(parent), m_script(script) {}

    // Nothing of the recorder is touched after a wait: the screen may have released it meanwhile.
    QCoro::Task<bool> requestPermission() override
    {
        // Copied into the coroutine's own frame before the wait. Reading m_script afterwards would
        // go through `this`, which may be gone by then, while the Script belongs to the test
        // object and is still there.
        Script *script = m_script;
        // A sleep of zero still suspends, so the caller gets control back and can see the state in
        // between, such as busy() in recordingStateMachine.
        co_await QCoro::sleepFor(milliseconds(0));
        co_return script->permission;
    }
    QCoro::Task<> start(QString path) override
    {
        // A QPointer turns null when its QObject is destroyed, which lets the code after the wait
        // find out whether the members may still be used.
        QPointer<StandInRecorder> self(this);
        Script *script = m_script;
        co_await QCoro::sleepFor(milliseconds(0));
        ++script->starts;
        // Thrown before the file is created, so a failed start leaves nothing in the private
        // folder.
        if (script->startFails)
            throw PlainFailure(QStringLiteral("device busy"));
        if (!self)
            co_return;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The file exists from the start of a recording, with a header that announces no samples.
        // closingWhileRecording counts on finding it there before it closes the page.
        file.write(wavHeader(0));
        m_path = path;
        script->lastPath = path;
        m_recording = true;
    }
    // Gives the path of the finished file, or nullopt when the recorder was destroyed during the
    // wait. A scripted failure throws after the recording flag is cleared and leaves the file from
    // start() on disk, so deleting it falls to the caller.
    QCoro::Task<std::optional<QString>> stop() override
    {
        QPointer<StandInRecorder> self(this);
        co_await QCoro::sleepFor(milliseconds(0));
        if (!self)
            co_return std::nullopt;
        m_recording = false;
        if (m_script->stopFails)
            throw PlainFailure(QStringLiteral("stop failed"));
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        // Opening with WriteOnly truncates, so this header replaces the one from start(). With
        // recordedBytes at 1000 it announces 956 bytes of samples; at 44 it announces none. The
        // max() keeps a value below 44 from going negative and wrapping in the unsigned cast.
        file.write(wavHeader(quint32(std::max(0, m_script->recordedBytes - 44))));
        file.write(QByteArray(std::max(0, m_script->recordedBytes - 44), '\x01'));
        co_return m_path;
    }
    QCoro::Task<> cancel() override
    {
        // Nothing is awaited here, and a QCoro task runs at once up to its first wait. The file is
        // therefore already gone when the call returns, which closingWhileRecording checks right
        // after page.reset().
        ++m_script->cancels;
        m_recording = false;
        QFile::remove(m_path);
        co_return;
    }
    bool isRecording() const override { return m_recording; }

private:
    // Not owned: it points at the test object's `script`, which outlives the pages that the tests
    // hold as local variables.
    Script *m_script;
    QString m_path;
    bool m_recording = false;
};

// Tests compare this list before and after instead of expecting it empty, because the folder is
// not theirs alone. entryList() sorts by name, so two lists of the same files are equal.
QStringList voiceFiles()
{
    return QDir(PrivateFiles::folder()).entryList({QStringLiteral("voice-*.wav")}, QDir::Files);
}

// A conversation with one teacher, addressed by recipient; realPlayerPlaysTheDemoVoice uses a
// class instead. Callers create their TestEnv first, so the page is destroyed before the server
// and clock it works with.
std::unique_ptr<ChatConversationPage> directPage()
{
    auto page = std::make_unique<ChatConversationPage>();
    page->setRecipientType(QStringLiteral("teacher"));
    page->setRecipientId(201);
    return page;
}

QString writeFile(QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // A sparse file: its size on disk is what the picker reports, without writing it all.
    file.resize(size);
    // Only files under 1 MiB get real bytes: 3000 bytes are filled with 'p', while 20971520 stay a
    // hole. The bound also keeps the cast to int from overflowing for the 4 GB row.
    if (size > 0 && size < (1 << 20)) {
        file.seek(0);
        file.write(QByteArray(int(size), 'p'));
    }
    return path;
}
} // namespace

// Qt Test calls the private slots one by one, with init() before and cleanup() after each test and
// each data row. A slot ending in _data supplies the rows for the test of the same name.
class ChatMediaTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ToastHost::instance().closeAll();
        // Assigned in place, so the address that the factory hands out stays the same while the
        // settings and counters return to their defaults.
        script = StandInRecorder::Script();
        AudioRecorder::setFactory(
            [this](QObject *parent) { return std::make_unique<StandInRecorder>(parent, &script); });
    }
    // An empty factory brings the real recorder back, and drops the lambda that holds a pointer to
    // this object.
    void cleanup() { AudioRecorder::setFactory({}); }

    void kilobytesAndTimes();
    void pickedFiles_data();
    void pickedFiles();
    void pickingReplacesAndCancels();
    void recordingStateMachine();
    void recordingLimitAndLifecycle();
    void closingWhileRecording();
    void fileRowOpensTwoCopiesFromOneDownload();
    void attachmentThatCouldRunCodeIsHeld();
    void uploadRefusedAsTooLarge();
    void picturePreviewsAreSmallAndSafe_data();
    void picturePreviewsAreSmallAndSafe();
    void pictureRowsPreviewFromThePortal();

    void realMicrophoneRecordsTheSine();
    void realPlayerPlaysTheDemoVoice();

private:
    // Shared by the running test and the recorders made by the factory. A change takes effect the
    // next time a recorder reads it, so a test sets it before the call it is meant for.
    StandInRecorder::Script script;
};

void ChatMediaTest::kilobytesAndTimes()
{
    // Sizes round up to whole kilobytes: 1 byte shows as 1 and 1025 bytes as 2, so only an empty
    // file shows 0.
    const QList<QPair<qint64, QString>> sizes = {
        {0, "0"}, {1, "1"}, {1024, "1"}, {1025, "2"}, {20 * 1024 * 1024, "20480"}};
    for (const auto &[bytes, text] : sizes)
        QCOMPARE(AttachmentTile::kilobytes(bytes), text);
    // Times round down to whole seconds, so 59.9 seconds is still 0:59. Minutes are not carried
    // into hours: 75 minutes reads 75:00. The digits are Persian.
    const QList<QPair<qint64, QString>> times = {{0, "۰:۰۰"},      {5000, "۰:۰۵"},    {59'900, "۰:۵۹"},
                                                 {61'000, "۱:۰۱"}, {125'000, "۲:۰۵"}, {75 * 60'000, "۷۵:۰۰"}};
    for (const auto &[ms, text] : times)
        QCOMPARE(AttachmentTile::time(ms), text);
    // The content type alone makes this row a voice message, as no file name is set. Its 1025
    // bytes appear as 2 kilobytes behind the words for "ready to send".
    AttachmentTile voice;
    voice.setContentType(QStringLiteral("audio/wav"));
    voice.setSize(1025);
    voice.setPending(true);
    QCOMPARE(voice.title(), QStringLiteral("پیام صوتی"));
    QCOMPARE(voice.subtitle(), QStringLiteral("آماده ارسال • ۲ کیلوبایت"));
    QCOMPARE(voice.actionName(), QStringLiteral("پخش ویس"));
    AttachmentTile file;
    file.setFileName(QStringLiteral("جزوه.pdf"));
    file.setContentType(QStringLiteral("Audio/wav")); // the voice test is case-sensitive
    // A file's name is shown isolated, so that its type reads last in a right-to-left line.
    QCOMPARE(file.title(), QStringLiteral("\u2068جزوه.pdf\u2069"));
    QCOMPARE(file.actionName(), QStringLiteral("دریافت فایل"));
    // With no voice loaded and so no duration known, the slider still has a maximum of 1, which
    // keeps its range from being empty.
    QCOMPARE(voice.sliderMaximum(), 1);
}

// An empty toast marks a file that is accepted. For refused files the content type is left blank,
// because pickedFiles() does not look at it then.
void ChatMediaTest::pickedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("contentType");
    // The limit is inclusive: 20 × 1024 × 1024 = 20971520 bytes pass, and the next row's single
    // extra byte does not.
    QTest::newRow("exactly 20 MiB") << "big.pdf" << qint64(20971520) << ""
                                    << "application/octet-stream";
    QTest::newRow("one byte more") << "big.pdf" << qint64(20971521) << ChatApi::tooLargeMessage << "";
    // The cast comes before the multiplication, which would overflow an int. The product,
    // 4294967296, is also the first size whose lower 32 bits are zero, so a size cut to 32 bits
    // would look like an empty file.
    QTest::newRow("4 GB, never read")
        << "huge.zip" << qint64(4) * 1024 * 1024 * 1024 << ChatApi::tooLargeMessage << "";
    QTest::newRow("empty") << "empty.txt" << qint64(0) << ConversationComposer::emptyFileMessage << "";
    QTest::newRow("a picked wav") << "song.wav" << qint64(3000) << ""
                                  << "audio/wav";
    // The extension is compared as written, so this name gets the general type and is not treated
    // as a voice.
    QTest::newRow("upper-case WAV is a file") << "SONG.WAV" << qint64(3000) << ""
                                              << "application/octet-stream";
}

void ChatMediaTest::pickedFiles()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, toast);
    QFETCH(QString, contentType);
    TestEnv env;
    env.signIn();
    QTemporaryDir dir;
    const QString path = writeFile(dir, name, size);
    auto page = directPage();
    // The composer only asks for a picker by signal. The test plays the picker's part by calling
    // filePicked() itself.
    QSignalSpy asked(page->composer(), &ConversationComposer::filePickerRequested);
    page->composer()->pickFile();
    QCOMPARE(asked.size(), 1);
    // Preparing begins when the picker is asked for, not when a file comes back, so it also covers
    // the time the dialog is open.
    QVERIFY(page->composer()->preparingFile());
    QCOMPARE(page->composer()->progressText(),
             QStringLiteral("در حال آماده‌سازی فایل…"));
    // Passed as a file URL here and as a plain path in pickingReplacesAndCancels; filePicked() has
    // to accept both.
    page->composer()->filePicked(QUrl::fromLocalFile(path).toString());
    QTRY_VERIFY(!page->composer()->preparingFile());
    if (toast.isEmpty()) {
        QVERIFY(page->composer()->attachmentPending());
        QCOMPARE(page->composer()->pendingName(), name);
        QCOMPARE(page->composer()->pendingSize(), size);
        QCOMPARE(page->composer()->pendingContentType(), contentType);
        QVERIFY(!ToastHost::instance().shown());
        // Nothing else can start while a file waits: the microphone and the text field.
        QVERIFY(!page->composer()->enabled());
        QVERIFY(!page->recorder()->enabled());
        QCOMPARE(page->composer()->hint(), QStringLiteral("پیوست آماده ارسال"));
    } else {
        QVERIFY(!page->composer()->attachmentPending());
        QCOMPARE(ToastHost::instance().text(), toast);
    }
}

void ChatMediaTest::pickingReplacesAndCancels()
{
    TestEnv env;
    env.signIn();
    QTemporaryDir dir;
    auto page = directPage();
    page->composer()->pickFile();
    // An empty answer is a dismissed picker. Preparing must end, or the composer would stay
    // blocked, and no toast appears because nothing went wrong.
    page->composer()->filePicked(QString());
    QVERIFY(!page->composer()->preparingFile());
    QVERIFY(!page->composer()->attachmentPending());
    QVERIFY(!ToastHost::instance().shown());

    page->composer()->pickFile();
    page->composer()->filePicked(writeFile(dir, QStringLiteral("a.pdf"), 100));
    QTRY_VERIFY(page->composer()->attachmentPending());
    // The serial grows with a new attachment, so a replacement can be told from the one before it.
    const int serial = page->composer()->pendingSerial();
    // Picking again is allowed while a file waits, although enabled() is false for the rest of the
    // composer.
    page->composer()->pickFile();
    page->composer()->filePicked(writeFile(dir, QStringLiteral("b.docx"), 200));
    // Waits for the name, not for attachmentPending(), which may still be true on account of the
    // first file.
    QTRY_COMPARE(page->composer()->pendingName(), QStringLiteral("b.docx"));
    QVERIFY(page->composer()->pendingSerial() > serial);
    // The microphone waits until the attachment is removed.
    runTask(page->recorder()->start());
    // The start() above ran to its end without an error, yet the recorder was never asked to
    // begin.
    QCOMPARE(script.starts, 0);
    page->composer()->clearPending();
    QVERIFY(page->composer()->enabled());
    QVERIFY(page->recorder()->enabled());
}

// One page goes through refusal, failure, cancel, finish, an empty recording and a failed stop.
// The steps build on each other: a later start works only if the step before it has returned the
// recorder to idle.
void ChatMediaTest::recordingStateMachine()
{
    TestEnv env;
    env.signIn();
    const QStringList before = voiceFiles();
    auto page = directPage();

    // Refused permission: its toast and the settings button.
    script.permission = false;
    runTask(page->recorder()->start());
    QCOMPARE(ToastHost::instance().text(), ConversationRecorder::permissionMessage);
    QVERIFY(page->recorder()->microphoneDenied());
    QVERIFY(!page->recorder()->recording());
    QVERIFY(!page->recorder()->busy());

    // Any other failure to start: the general message.
    ToastHost::instance().closeAll();
    ShowToastError::resetMemory();
    script.permission = true;
    script.startFails = true;
    runTask(page->recorder()->start());
    QCOMPARE(ToastHost::instance().text(), ConversationRecorder::startFailedMessage);
    // Compared with the list from the start of the test: a start that fails must leave no file
    // behind.
    QCOMPARE(voiceFiles(), before);

    // A start that works hides the settings button; the clock counts.
    script.startFails = false;
    // The task is kept instead of being run to its end. It has already run up to its first wait,
    // so the checks below see the moment between the tap and the recording; runTask() then
    // finishes it.
    auto starting = page->recorder()->start();
    QVERIFY(page->recorder()->busy());
    QVERIFY(!page->composer()->enabled());
    QVERIFY(!page->recorder()->enabled());
    runTask(std::move(starting));
    QVERIFY(page->recorder()->recording());
    QVERIFY(!page->recorder()->microphoneDenied());
    QVERIFY(!page->composer()->sendEnabled());
    // Seven seconds pass on the test clock without any real waiting.
    env.clock.advance(seconds(7));
    env.clock.deliver();
    QCOMPARE(page->recorder()->text(), QStringLiteral("در حال ضبط ۰:۰۷"));
    // Sending and picking wait while recording.
    page->composer()->setText(QStringLiteral("x"));
    // There is text to send, so the request count of zero shows that the recording itself holds
    // the message back.
    runTask(page->composer()->send());
    QCOMPARE(env.server.requestCount(), 0);

    // Cancel: nothing pending, and the file is gone.
    runTask(page->recorder()->stop(true));
    QVERIFY(!page->recorder()->recording());
    QVERIFY(!page->composer()->attachmentPending());
    QCOMPARE(voiceFiles(), before);

    // Finish: the voice waits as the pending attachment, and the file is gone.
    runTask(page->recorder()->start());
    // 125 seconds are two minutes and five seconds, shown with the same formatting as a voice
    // row's time.
    env.clock.advance(seconds(125));
    env.clock.deliver();
    QCOMPARE(page->recorder()->text(), QStringLiteral("در حال ضبط ۲:۰۵"));
    runTask(page->recorder()->stop(false));
    QVERIFY(page->composer()->attachmentPending());
    QVERIFY(page->composer()->pendingName().startsWith(QStringLiteral("voice-")));
    QVERIFY(page->composer()->pendingName().endsWith(QStringLiteral(".wav")));
    QCOMPARE(page->composer()->pendingContentType(), QStringLiteral("audio/wav"));
    // The pending size covers the whole file with its header: 44 + 32000 = 32044 bytes. The bytes
    // must already be in memory, since the file is gone by the next check.
    QCOMPARE(page->composer()->pendingSize(), qint64(script.recordedBytes));
    QCOMPARE(voiceFiles(), before);

    // A recording with nothing after its header is dropped without a word.
    page->composer()->clearPending();
    script.recordedBytes = 44;
    runTask(page->recorder()->start());
    runTask(page->recorder()->stop(false));
    QVERIFY(!page->composer()->attachmentPending());
    QCOMPARE(voiceFiles(), before);

    // A failing stop is a toast; the file is still deleted.
    script.recordedBytes = 1000;
    script.stopFails = true;
    runTask(page->recorder()->start());
    runTask(page->recorder()->stop(false));
    // A failed stop shows the exception's own text. A failed start does not: "device busy" was
    // replaced by the general message above.
    QCOMPARE(ToastHost::instance().text(), QStringLiteral("stop failed"));
    QVERIFY(!page->composer()->attachmentPending());
    QCOMPARE(voiceFiles(), before);
}

void ChatMediaTest::recordingLimitAndLifecycle()
{
    TestEnv env;
    env.signIn();
    const QStringList before = voiceFiles();
    auto page = directPage();
    runTask(page->recorder()->start());
    // One second below the limit the recording goes on; at 180 seconds it ends by itself. It ends
    // as finished, not cancelled, so the voice is kept as the pending attachment.
    env.clock.advance(seconds(179));
    env.clock.deliver();
    QVERIFY(page->recorder()->recording());
    env.clock.advance(seconds(1));
    QTRY_VERIFY(!page->recorder()->recording());
    QVERIFY(page->composer()->attachmentPending());
    QCOMPARE(voiceFiles(), before);

    // Another window taking the focus does not end a recording; the window minimised does, as
    // the window reports it (Windows and X11 never call the application hidden).
    QWindow window;
    // Presence is one object for the whole process, and the window it watches is local to this
    // test.
    Presence::instance().watch(&window);
    // Declared after the window, so it runs before the window is destroyed, and also when a
    // failing check returns early. Without it, Presence would go on watching a dead window and
    // later tests could find themselves in the background.
    const auto unwatch = qScopeGuard([] {
        Presence::instance().watch(nullptr);
        Presence::instance().setWindowShown(true);
    });
    window.show();
    QTRY_VERIFY(Presence::instance().windowShown());
    page->composer()->clearPending();
    runTask(page->recorder()->start());
    // Handed to the recorder directly, because a test cannot rely on the desktop to move the
    // focus.
    page->recorder()->applicationStateChanged(Qt::ApplicationInactive);
    // Stopping finishes on a later turn of the event loop, so the check must wait for a moment
    // before it can notice a wrong stop.
    QTest::qWait(20);
    QVERIFY(page->recorder()->recording());
    window.showMinimized();
    QTRY_VERIFY(!page->recorder()->recording());
    QVERIFY(page->composer()->attachmentPending());
    QVERIFY(!ToastHost::instance().shown());
    // Hidden is away too.
    window.showNormal();
    QTRY_VERIFY(Presence::instance().windowShown());
    page->composer()->clearPending();
    runTask(page->recorder()->start());
    window.hide();
    // Hiding ends the recording in the same way as minimising: the voice is kept, not discarded.
    QTRY_VERIFY(!page->recorder()->recording());
    QVERIFY(page->composer()->attachmentPending());
}

void ChatMediaTest::closingWhileRecording()
{
    TestEnv env;
    env.signIn();
    const QStringList before = voiceFiles();
    auto page = directPage();
    runTask(page->recorder()->start());
    QVERIFY(voiceFiles().size() == before.size() + 1);
    // Destroying the page must cancel the recorder once and take the file with it, before any
    // further turn of the event loop.
    page.reset();
    QCOMPARE(script.cancels, 1);
    QCOMPARE(voiceFiles(), before);
    // The half-made voice is dropped with the page and is not sent.
    QCOMPARE(env.server.requestCount(), 0);

    // Closed while the recorder was starting: nothing is left either.
    auto other = directPage();
    // The returned task is dropped on purpose. That does not stop a QCoro coroutine, which stays
    // suspended and resumes later, here after its page has been destroyed.
    other->recorder()->start();
    QVERIFY(other->recorder()->busy());
    other.reset();
    // Gives the suspended start time to resume. It has to notice that its owner is gone and end
    // without leaving a file.
    QTest::qWait(50);
    QCOMPARE(voiceFiles(), before);
}

void ChatMediaTest::fileRowOpensTwoCopiesFromOneDownload()
{
    TestEnv env;
    env.signIn();
    RecordingLauncher launcher;
    // The test clock makes the same copy names on every run; an earlier run may have left some.
    for (const QString &old :
         QDir(PrivateFiles::folder()).entryList({QStringLiteral("chat-*-جزوه.pdf")}, QDir::Files))
        QFile::remove(PrivateFiles::folder() + u'/' + old);
    // Reply::json() is used for its status and body only; the content type is set to the real one
    // below.
    Reply pdf = Reply::json(200, "%PDF-1.4 sample");
    pdf.contentType = "application/pdf";
    env.server.route("GET", "/api/chat/attachments/7/download", pdf);
    auto page = directPage();
    AttachmentTile tile;
    tile.setConversation(page.get());
    tile.setFileName(QStringLiteral("جزوه.pdf"));
    tile.setContentType(QStringLiteral("application/pdf"));
    tile.setDownloadPath(QStringLiteral("/api/chat/attachments/7/download"));
    // A tap downloads the file, writes a copy into the private folder and passes that copy to the
    // launcher.
    tile.handleTap();
    QTRY_VERIFY(!tile.busy());
    env.clock.advance(microseconds(1)); // a copy's name carries the microsecond it was made
    tile.handleTap();
    QTRY_VERIFY(!tile.busy());
    // The second tap reuses the bytes of the first, so the server saw a single request for two
    // openings.
    QCOMPARE(env.server.requestCount(), 1);
    QVERIFY2(!ToastHost::instance().shown(), qPrintable(ToastHost::instance().text()));
    QCOMPARE(launcher.opened.size(), 2);
    // Separate files, so opening the row again does not write over a copy that another program may
    // still have open.
    QVERIFY(launcher.opened[0] != launcher.opened[1]);
    for (const QUrl &url : launcher.opened) {
        QFile copy(url.toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 sample"));
        QVERIFY(QFileInfo(copy).fileName().startsWith(QStringLiteral("chat-")));
        // The copies outlive the tile's work with them, so the test removes them itself.
        copy.remove();
    }
    // A refused download path is a toast, and nothing is fetched.
    AttachmentTile bad;
    bad.setConversation(page.get());
    // This path leaves its folder through "..". It must be refused before any request is made,
    // which is why the count below stays at 1.
    bad.setDownloadPath(QStringLiteral("/api/portal/../x"));
    bad.handleTap();
    QTRY_COMPARE(ToastHost::instance().text(), ChatApi::badPathMessage);
    QCOMPARE(env.server.requestCount(), 1);
}

void ChatMediaTest::uploadRefusedAsTooLarge()
{
    TestEnv env;
    env.signIn();
    // Only the upload is refused. Other requests the page may make get an empty list, so a toast
    // can come only from the 413.
    env.server.setHandler([](const RecordingServer::Request &r) {
        if (r.path.endsWith("/attachment"))
            return Reply::text(413, "Request Entity Too Large");
        return Reply::json(200, R"({"items":[]})");
    });
    auto page = directPage();
    // Set directly, without the picker. At 100,000 bytes it is far below the 20 MiB limit, so the
    // refusal comes from the server and not from the composer's own check.
    page->composer()->setPending(QByteArray(100'000, 'z'), QStringLiteral("a.zip"));
    runTask(page->composer()->send());
    QCOMPARE(ToastHost::instance().text(), ChatApi::tooLargeMessage);
    // A refused upload keeps the attachment for the student to remove or send again, and ends the
    // sending state so that the composer does not stay locked.
    QVERIFY(page->composer()->attachmentPending());
    QVERIFY(!page->composer()->sending());
}

void ChatMediaTest::realMicrophoneRecordsTheSine()
{
    AudioRecorder::setFactory({});
    // A missing microphone fails the test instead of skipping it, so a wrongly prepared machine is
    // noticed.
    if (QMediaDevices::defaultAudioInput().isNull())
        QFAIL(
            "no microphone: run the tests inside scripts/packages.sh's zefamo_with_keyring (PulseAudio with a sine source)");
    auto recorder = AudioRecorder::create();
    const QString path = MediaPlatformNative::recordingPath();
    QVERIFY(runTask(recorder->requestPermission()));
    runTask(recorder->start(path));
    QVERIFY(recorder->isRecording());
    QTest::qWait(2000);
    const auto finished = runTask(recorder->stop());
    QCOMPARE(finished, std::optional<QString>(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // Removed as soon as its bytes are in memory, so a failing check below leaves no recording
    // behind.
    file.remove();
    // More than one second of samples (44 + 32000 bytes) out of the two seconds waited, which
    // leaves room for a device that is slow to start.
    QVERIFY2(wav.size() > 44 + 16000 * 2, qPrintable(QString::number(wav.size())));
    const char *h = wav.constData();
    QCOMPARE(QByteArray(h, 4), QByteArray("RIFF"));
    // The RIFF size leaves out the eight bytes of the tag and the size field itself. Like the data
    // size below, it can be right only if the header was completed after the last sample.
    QCOMPARE(qFromLittleEndian<quint32>(h + 4), quint32(wav.size() - 8));
    QCOMPARE(QByteArray(h + 8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(h + 20), quint16(1));     // PCM
    QCOMPARE(qFromLittleEndian<quint16>(h + 22), quint16(1));     // mono
    QCOMPARE(qFromLittleEndian<quint32>(h + 24), quint32(16000)); // samples per second
    QCOMPARE(qFromLittleEndian<quint16>(h + 34), quint16(16));    // bits
    QCOMPARE(QByteArray(h + 36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(h + 40), quint32(wav.size() - 44));
    // The samples carry the 440 Hz sine: about 880 zero crossings a second.
    const int samples = (wav.size() - 44) / 2;
    int crossings = 0;
    qint16 previous = 0;
    for (int i = 0; i < samples; ++i) {
        const qint16 sample = qFromLittleEndian<qint16>(h + 44 + 2 * i);
        // Zero counts as positive, so passing through it counts once: -5, 0, 7 is one crossing. As
        // `previous` begins at 0, a negative first sample adds one crossing, too little to matter
        // among hundreds.
        if ((previous < 0 && sample >= 0) || (previous >= 0 && sample < 0))
            ++crossings;
        previous = sample;
    }
    // Divided by the recorded length and not by the two seconds waited, since the two differ. 1760
    // crossings in 32000 samples give 880 a second.
    const double perSecond = crossings / (samples / 16000.0);
    // A sine crosses zero twice in a period, so these bounds accept 400 to 480 Hz. Silence gives 0
    // and fails.
    QVERIFY2(perSecond > 800 && perSecond < 960, qPrintable(QString::number(perSecond)));
}

void ChatMediaTest::realPlayerPlaysTheDemoVoice()
{
    AudioRecorder::setFactory({});
    AudioPlayer::setFactory({});
    DemoInstitute::Settings settings;
    settings.teacherReplies = false;
    DemoPortal portal(settings);
    // Port 0 lets the system choose a free port, and the chosen one is returned for the address
    // below.
    const quint16 port = portal.listen(0);
    TestEnv env;
    // Set after TestEnv is created, so this address is the one in force and the requests go to the
    // demo portal.
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const Json answer = runTask(ApiClient().login(QStringLiteral("sara"), QStringLiteral("zefa1234")));
    // The portal's own token is saved before the page and ChatApi are used, because they call the
    // portal as the signed-in user.
    runTask(Session::save(jsonTextOr(answer["token"]), answer["user"]));

    auto page = std::make_unique<ChatConversationPage>();
    page->setClassId(501);
    // The coroutine lambda captures by reference. That holds because runTask() finishes inside the
    // same expression, while the lambda and the page are both alive. The ChatApi lives in the
    // coroutine's frame through the wait.
    const Json items = runTask([&]() -> QCoro::Task<Json> {
        ChatApi api;
        Json got = co_await api.messages(page->path());
        co_return got;
    }());
    QString path;
    // There is no break, so the last audio attachment in the list is the one played.
    for (const Json &m : items) {
        const Json &a = jsonMember(m, "attachment");
        if (a.is_object() && jsonTextOr(jsonMember(a, "contentType")).startsWith(QStringLiteral("audio/")))
            path = jsonTextOr(jsonMember(a, "downloadPath"));
    }
    QVERIFY(!path.isEmpty());
    QString copy;
    {
        // The tile has a block of its own, so that its destruction can be observed before the test
        // ends.
        AttachmentTile voice;
        voice.setConversation(page.get());
        voice.setFileName(QStringLiteral("voice-1.wav"));
        voice.setContentType(QStringLiteral("audio/wav"));
        voice.setDownloadPath(path);
        voice.handleTap();
        QTRY_VERIFY_WITH_TIMEOUT(voice.prepared(), 10000);
        QTRY_VERIFY(voice.playing());
        QCOMPARE(voice.actionName(), QStringLiteral("توقف"));
        // Kept outside the block, because after the tile is gone its path can no longer be asked
        // for. The optional is read only once the voice is prepared.
        copy = *voice.playedFile();
        QVERIFY(QFile::exists(copy));
        // The demo voice lasts three seconds. A player learns the length while loading and may be
        // slightly off, so the check waits and allows 150 ms either way.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(voice.duration() - 3000) < 150, 5000);
        QCOMPARE(voice.durationText(), QStringLiteral("۰:۰۳"));
        // Pause, resume, and play to the end.
        QTRY_VERIFY(voice.position() > 200);
        // A tap on a playing voice pauses it, and the next tap continues from the same place.
        voice.handleTap();
        QTRY_VERIFY(!voice.playing());
        const qint64 paused = voice.position();
        QTest::qWait(300);
        // In 300 ms a voice still playing would move on by about that much. The 100 ms allow for
        // one late report of the position.
        QVERIFY(voice.position() - paused < 100);
        voice.handleTap();
        QTRY_VERIFY(voice.playing());
        QTRY_VERIFY_WITH_TIMEOUT(!voice.playing(), 8000);
        // The position stays near the end when the voice runs out. It does not fall back to 0, so
        // the next tap has to rewind by itself.
        QVERIFY2(voice.position() > 2500, qPrintable(QString::number(voice.position())));
        // A tap after the end starts again from the beginning, without a second download.
        const int downloads = portal.requests(path);
        voice.handleTap();
        QTRY_VERIFY(voice.playing());
        // The position was above 2500 a moment ago, so a value below 2000 shows that playback
        // started over.
        QTRY_VERIFY(voice.position() < 2000);
        QCOMPARE(portal.requests(path), downloads);
    }
    // The row went: its copy went with it.
    QVERIFY(!QFile::exists(copy));
}

// A classmate's file of a type that could run code, its name disguised with an override: the row
// shows the real name with a warning, and a tap holds the file for the student's choice instead of
// handing it to the launcher.
void ChatMediaTest::attachmentThatCouldRunCodeIsHeld()
{
    TestEnv env;
    env.signIn();
    RecordingLauncher launcher;
    // The length is given because the bytes contain zeros; without it the array would end after
    // the third byte.
    Reply program = Reply::json(200, QByteArray("MZ\x90\0\x03\0\0\0", 8));
    program.contentType = "application/octet-stream";
    env.server.route("GET", "/api/chat/attachments/9/download", program);
    auto page = directPage();
    AttachmentTile tile;
    tile.setConversation(page.get());
    // U+202E makes the text after it display from right to left, so "gpj.exe" would look like
    // "exe.jpg". The content type below claims a picture as well.
    tile.setFileName(QStringLiteral("عکس\u202Egpj.exe"));
    tile.setContentType(QStringLiteral("image/jpeg"));
    tile.setDownloadPath(QStringLiteral("/api/chat/attachments/9/download"));
    // Decided before anything is downloaded, from the name's real ending and against the claimed
    // type.
    QVERIFY(tile.runsCode());
    // The override is taken out and the name is shown isolated, so its true ending reads last.
    QCOMPARE(tile.title(), QStringLiteral("\u2068عکسgpj.exe\u2069"));
    QVERIFY(tile.warning().contains(QStringLiteral("عکسgpj.exe")));
    // Connected before the tap, as a spy does not see signals sent earlier.
    QSignalSpy asked(tile.held(), &HeldFile::confirmationNeeded);
    tile.handleTap();
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(asked.size(), 1);
    QVERIFY(launcher.opened.isEmpty());
    QVERIFY(tile.held()->active());
    QVERIFY2(!ToastHost::instance().shown(), qPrintable(ToastHost::instance().text()));
    // Saved into the student's folder under its clean name; the working copy goes.
    QTemporaryDir target;
    // save() receives a folder; the file's name in it comes from the held file, without the
    // override character.
    tile.held()->save(QUrl::fromLocalFile(target.path()));
    QCOMPARE(takeToast(), HeldFile::savedMessage);
    QFile saved(target.filePath(QStringLiteral("عکسgpj.exe")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("MZ\x90\0\x03\0\0\0", 8));
    QVERIFY(!tile.held()->active());
    // Saving does not open the file either: the launcher is untouched through the whole test.
    QVERIFY(launcher.opened.isEmpty());
}

namespace {
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A PNG whose head declares `width` × `height` pixels, with no pixels after it.
QByteArray declaredPng(quint32 width, quint32 height)
{
    // Lays out one PNG chunk: the data's length in big-endian order, the four-letter kind, the
    // data, then four closing bytes. The length counts the data alone.
    const auto chunk = [](const QByteArray &kind, const QByteArray &data) {
        QByteArray out;
        const quint32 length = qToBigEndian(quint32(data.size()));
        out.append(reinterpret_cast<const char *>(&length), 4);
        out += kind + data;
        const quint32 crc =
            qToBigEndian(quint32(qChecksum(QByteArrayView(kind + data), Qt::ChecksumIso3309)));
        Q_UNUSED(crc);
        out.append(4, '\0');
        return out;
    };
    // The 13 bytes of a PNG head: width in bytes 0 to 3, height in 4 to 7, then 8 bits a channel
    // and colour type 2, which is RGB without alpha. The remaining bytes stay zero.
    QByteArray head(13, '\0');
    qToBigEndian(width, head.data());
    qToBigEndian(height, head.data() + 4);
    head[8] = 8;
    head[9] = 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", head) + chunk("IEND", {});
}
} // namespace

void ChatMediaTest::picturePreviewsAreSmallAndSafe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The preview's size, or an empty size for none.
    QTest::addColumn<QSize>("preview");
    // The longer side is brought down to 240 and the shape is kept: 1600 × 800 is scaled by 0.15
    // to 240 × 120, and 300 × 1200 by 0.2 to 60 × 240. A picture already within 240 is not
    // enlarged.
    QTest::newRow("a wide photo") << encoded(filled(1600, 800), "JPG") << QSize(240, 120);
    QTest::newRow("a tall screenshot") << encoded(filled(300, 1200), "PNG") << QSize(60, 240);
    QTest::newRow("a small picture stays its size") << encoded(filled(50, 40), "PNG") << QSize(50, 40);
    QTest::newRow("not a picture") << QByteArray("%PDF-1.4 not a picture") << QSize();
    // The first 60 bytes keep the head with its 400 × 400, so the size can still be read while the
    // pixels are missing.
    QTest::newRow("a broken picture") << encoded(filled(400, 400), "PNG").left(60) << QSize();
    QTest::newRow("declares too many pixels") << declaredPng(20000, 20000) << QSize();
    QTest::newRow("nothing") << QByteArray() << QSize();
}

void ChatMediaTest::picturePreviewsAreSmallAndSafe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, preview);
    const QByteArray png = AttachmentTile::thumbnailOf(bytes);
    // A default QSize is -1 × -1 and so not valid, which marks the rows where no preview may come
    // out.
    if (!preview.isValid()) {
        QVERIFY(png.isEmpty());
        return;
    }
    // Previews are PNG whatever the source was, so the JPEG row is read back as PNG too.
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), preview);
}

void ChatMediaTest::pictureRowsPreviewFromThePortal()
{
    TestEnv env;
    env.signIn();
    RecordingLauncher launcher;
    Reply photo = Reply::json(200, encoded(filled(960, 480), "PNG"));
    photo.contentType = "image/png";
    env.server.route("GET", "/api/chat/attachments/3/download", photo);
    // Its content is no picture, although the tile that uses it below claims image/jpeg.
    env.server.route("GET", "/api/chat/attachments/4/download", Reply::json(200, "not a picture"));
    auto page = directPage();

    AttachmentTile tile;
    QSignalSpy previewed(&tile, &AttachmentTile::thumbnailChanged);
    tile.setFileName(QStringLiteral("تخته.png"));
    tile.setContentType(QStringLiteral("image/png"));
    tile.setDownloadPath(QStringLiteral("/api/chat/attachments/3/download"));
    tile.setConversation(page.get());
    QVERIFY(tile.isPicture());
    // The second call comes while the first is still fetching, and must not cause a second request
    // or a second change signal.
    tile.loadThumbnail();
    tile.loadThumbnail();
    QTRY_COMPARE(previewed.size(), 1);
    QVERIFY(tile.thumbnail().startsWith(QStringLiteral("data:image/png;base64,")));
    // The text after the data URL's comma is the base64 part, which cannot contain a comma itself.
    const QImage shown =
        QImage::fromData(QByteArray::fromBase64(tile.thumbnail().section(u',', 1).toLatin1()), "PNG");
    // 960 × 480 scaled by a quarter.
    QCOMPARE(shown.size(), QSize(240, 120));
    // Opening it takes what the preview fetched.
    tile.handleTap();
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(launcher.opened.size(), 1);
    // The preview and the opening share one download, so the full file must have been kept and not
    // only its small version.
    QCOMPARE(env.server.requestCount(), 1);

    // What cannot be read stays a file row, quietly.
    AttachmentTile broken;
    broken.setFileName(QStringLiteral("photo.jpg"));
    broken.setContentType(QStringLiteral("image/jpeg"));
    broken.setDownloadPath(QStringLiteral("/api/chat/attachments/4/download"));
    broken.setConversation(page.get());
    broken.loadThumbnail();
    // The first wait sees the request arrive, the pause after it lets the answer be handled.
    // Checked earlier, the empty thumbnail would prove nothing.
    QTRY_COMPARE(env.server.requestCount(), 2);
    QTest::qWait(100);
    QCOMPARE(broken.thumbnail(), QString());
    QVERIFY(!ToastHost::instance().shown());

    // Only a picture by both its type and its name is fetched for a preview; a program never is.
    const QList<QPair<QString, QString>> others = {
        {QStringLiteral("photo.png.exe"), QStringLiteral("image/png")},
        {QStringLiteral("notes.pdf"), QStringLiteral("image/png")},
        {QStringLiteral("photo.png"), QStringLiteral("application/pdf")},
        {QStringLiteral("photo\u202Egnp.exe"), QStringLiteral("image/png")}};
    // The cases in turn: a program behind a picture's name, a document claiming an image type, a
    // picture's name with a document type, and a program disguised with the override character.
    for (const auto &[name, type] : others) {
        AttachmentTile other;
        other.setFileName(name);
        other.setContentType(type);
        other.setDownloadPath(QStringLiteral("/api/chat/attachments/3/download"));
        other.setConversation(page.get());
        QVERIFY2(!other.isPicture(), qPrintable(name));
        other.loadThumbnail();
    }
    // A fetch would reach the server only on a later turn, so the count is taken after a pause. It
    // stays at 2: one request for the photo and one for the broken picture.
    QTest::qWait(100);
    QCOMPARE(env.server.requestCount(), 2);
}

// Supplies main() with the application object and the event loop that the waits need. The moc
// output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ChatMediaTest)
#include "tst_chatmedia.moc"
