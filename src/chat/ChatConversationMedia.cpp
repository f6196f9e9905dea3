// The conversation screen's files and voice: picking a file, recording from the microphone, and
// the application leaving the screen while recording.

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "base/AudioDevices.h"
#include "base/Clock.h"
#include "base/Failures.h"
#include "base/Logging.h"
#include "base/MediaPlatformNative.h"
#include "base/Presence.h"
#include "frame/ShowToastError.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace zefamo {

// Entries are lower case and have no dot, because fileFilters() puts "*." in front of each. The
// list is built at the first call and handed out by reference afterwards.
const QStringList &ChatConversationPage::pickableExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("pdf"),  QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("txt"),
        QStringLiteral("csv"),  QStringLiteral("zip"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"),  QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp3"),
        QStringLiteral("m4a"),  QStringLiteral("wav"), QStringLiteral("ogg"),  QStringLiteral("webm"),
        QStringLiteral("mp4"),  QStringLiteral("aac")};
    return extensions;
}

QStringList ChatConversationPage::fileFilters() const
{
    QStringList patterns;
    for (const QString &extension : pickableExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    // One Qt name filter: a label, then the patterns between parentheses with spaces between them,
    // as in "(*.pdf *.doc ...)". Qt's file dialogs take the patterns from the parentheses.
    return {QStringLiteral("فایل‌های قابل ارسال (") + patterns.join(u' ') + u')'};
}

QString ChatConversationPage::recordingText() const
{
    // Minutes are not padded, seconds have two digits: 5 seconds read 0:05 and 75 read 1:15.
    return QStringLiteral("در حال ضبط ") + QString::number(m_recordSeconds / 60) + u':' +
           QStringLiteral("%1").arg(m_recordSeconds % 60, 2, 10, QLatin1Char('0'));
}

AudioRecorder &ChatConversationPage::recorder()
{
    if (!m_recorder)
        m_recorder = AudioRecorder::create(this);
    return *m_recorder;
}

void ChatConversationPage::watchApplication()
{
    // Leaving the screen (the window minimised or hidden, or the application suspended or hidden
    // where a platform says so) ends a recording and keeps it; another window taking the focus does
    // not: the student may be looking something up while speaking.
    connect(&Presence::instance(), &Presence::windowShownChanged, this, [this](bool shown) {
        if (!shown && m_recording && !m_recorderBusy)
            stopRecording(false);
    });
    // Messages that came while nobody looked are marked read once the conversation is seen again.
    connect(&Presence::instance(), &Presence::onScreenChanged, this, [this](bool onScreen) {
        if (onScreen && m_readMarkPending)
            markSeen();
    });
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateChanged(int(state)); });
}

QCoro::Task<> ChatConversationPage::markSeen()
{
    if (!isClassConversation() || !Presence::instance().onScreen() || !m_readMarkPending)
        co_return;
    // The page can be destroyed during a co_await. After one, members may be touched only while
    // this pointer is still set; the other coroutines of the page follow the same rule.
    QPointer<ChatConversationPage> self(this);
    // Lowered before the request, so that a mark falling due while it is under way can raise it
    // again and is not lost. A failed request raises it too, and the next return to the screen
    // tries again.
    m_readMarkPending = false;
    try {
        co_await api().markRead(m_classId);
    } catch (const std::exception &failure) {
        qCDebug(lcChat).noquote() << "read mark failed:" << failureText(failure);
        if (self)
            m_readMarkPending = true;
    }
}

void ChatConversationPage::applicationStateChanged(int state)
{
    if ((state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) && m_recording &&
        !m_recorderBusy)
        stopRecording(false);
}

void ChatConversationPage::pickFile()
{
    if (m_sending || m_preparingFile || m_recorderBusy || m_recording)
        return;
    // Stays raised until takeFile() ends, which keeps out a second pick and a recording.
    // filePicked() must therefore be called even when nothing was chosen, with an empty string:
    // takeFile() then skips the reading and just lowers the flag.
    m_preparingFile = true;
    Q_EMIT changed();
    Q_EMIT filePickerRequested();
}

void ChatConversationPage::filePicked(const QString &file)
{
    if (!m_preparingFile)
        return;
    const QUrl url(file);
    takeFile(url.isLocalFile() ? url.toLocalFile() : file);
}

QCoro::Task<> ChatConversationPage::takeFile(QString path)
{
    QPointer<ChatConversationPage> self(this);
    try {
        if (!path.isEmpty()) {
            // The size on disk is asked first: a file far too large is never read.
            const QFileInfo info(path);
            if (info.size() > kMaxFileBytes)
                throw ChatFailure(ChatApi::tooLargeMessage);
            QByteArray content = co_await readFile(path);
            if (!self)
                co_return;
            // readFile() gives an empty array for a file it cannot open or read as well as for an
            // empty one, so these cases share one message.
            if (content.isEmpty())
                throw ChatFailure(emptyFileMessage);
            setPending(std::move(content), info.fileName());
        }
    } catch (const std::exception &failure) {
        if (self)
            error(failure);
    }
    if (self) {
        m_preparingFile = false;
        Q_EMIT changed();
    }
}

QCoro::Task<QByteArray> ChatConversationPage::readFile(QString path)
{
    // Read a piece at a time, letting the window draw in between.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return QByteArray();
    QByteArray content;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            co_return QByteArray();
        content += piece;
        // Checked again while reading, since the file can grow after takeFile() asked its size, or
        // yield more than the size it reported.
        if (content.size() > kMaxFileBytes)
            throw ChatFailure(ChatApi::tooLargeMessage);
        // Control goes back to the event loop after each piece of at most 1 MiB (1 << 20 bytes).
        // The page may go meanwhile, so the reading keeps its state in local variables.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return content;
}

QCoro::Task<> ChatConversationPage::startRecording()
{
    // A waiting attachment also forbids recording, since the finished recording is handed to
    // setPending() as well and would meet it there.
    if (m_sending || m_preparingFile || m_recorderBusy || m_recording || attachmentPending())
        co_return;
    QPointer<ChatConversationPage> self(this);
    // Held over the permission question and the recorder's start. Until it falls, stopRecording()
    // returns at once and neither a second start nor a file pick can begin.
    m_recorderBusy = true;
    Q_EMIT changed();
    try {
        const bool allowed = co_await recorder().requestPermission();
        if (!self)
            co_return;
        if (!allowed)
            throw ChatFailure(permissionMessage);
        // Noted before start(), so that a failed start leaves the handler below a path to delete.
        m_recordingFile = MediaPlatformNative::recordingPath();
        co_await recorder().start(*m_recordingFile);
        if (!self)
            co_return; // the screen's closing cancelled the recorder and deleted the file
        m_recording = true;
        m_recordSeconds = 0;
        m_microphoneDenied = false;
        Q_EMIT changed();
        m_recordTimer = Clock::current().start(std::chrono::seconds(1), true, this, [this] {
            ++m_recordSeconds;
            Q_EMIT changed();
            if (m_recordSeconds >= kMaxRecordSeconds)
                stopRecording(false);
        });
    } catch (const std::exception &failure) {
        if (self) {
            m_microphoneDenied = true;
            if (m_recordingFile) {
                QFile::remove(*m_recordingFile);
                m_recordingFile.reset();
            }
            Q_EMIT changed();
            // A refused permission arrives as a ChatFailure whose own text is shown; other
            // exceptions are logged in detail and shown as one general message.
            if (const auto *chat = dynamic_cast<const ChatFailure *>(&failure)) {
                ShowToastError::showError(*chat, this);
            } else {
                qCWarning(lcChat).noquote() << "the recorder did not start:" << failureText(failure);
                ShowToastError::showUnSuccess(startFailedMessage, this);
            }
        }
    }
    if (self) {
        m_recorderBusy = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> ChatConversationPage::stopRecording(bool discard)
{
    // m_recording stays true until the end of this method, so m_recorderBusy is what turns away a
    // second call while the first one waits.
    if (!m_recording || m_recorderBusy)
        co_return;
    QPointer<ChatConversationPage> self(this);
    delete m_recordTimer;
    m_recorderBusy = true;
    Q_EMIT changed();
    std::optional<QString> finished;
    try {
        if (discard) {
            co_await recorder().cancel();
        } else {
            finished = co_await recorder().stop();
            // If the page went during stop(), the recording is not read, but finished still names
            // the file for the removal below.
            if (finished && self) {
                QByteArray content = co_await MediaPlatformNative::readRecording(*finished);
                // Content no longer than the WAV header holds no sound; it is dropped without a
                // message.
                if (self && content.size() > kWavHeaderBytes) {
                    setPending(std::move(content), QStringLiteral("voice-") +
                                                       QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                                       QStringLiteral(".wav"));
                }
            }
        }
    } catch (const std::exception &failure) {
        if (self)
            error(failure);
    }
    // The recording file never outlives its stop.
    const std::optional<QString> leftover = finished ? finished : (self ? m_recordingFile : std::nullopt);
    try {
        co_await MediaPlatformNative::removeRecording(leftover);
    } catch (const std::exception &) {
    }
    // The flags fall only after the removal, so a new recording cannot begin, perhaps under the
    // same path, while the old file is being deleted.
    if (self) {
        m_recordingFile.reset();
        m_recording = false;
        m_recorderBusy = false;
        Q_EMIT changed();
    }
}

void ChatConversationPage::disposeRecorder()
{
    // The timer goes first, so that no tick can call stopRecording() during the teardown.
    delete m_recordTimer;
    if (m_recorder && m_recorder->isRecording())
        m_recorder->cancel();
    m_recorder.reset();
    if (m_recordingFile)
        QFile::remove(*m_recordingFile);
    m_recordingFile.reset();
}

QCoro::Task<> ChatConversationPage::openMicrophoneSettings()
{
    QPointer<ChatConversationPage> self(this);
    try {
        co_await MediaPlatformNative::openMicrophoneSettings();
    } catch (const std::exception &failure) {
        ShowToastError::showError(failure, self.data());
    }
}

} // namespace zefamo
