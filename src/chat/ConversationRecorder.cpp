/*
 * Runs one voice recording at a time as a pair of coroutines: start() asks for permission, opens
 * the device on a new file and starts a one-second timer, and stop() ends the device, hands the
 * bytes to the composer and deletes the file. m_busy covers the waiting inside either one and
 * m_recording the time between them; together they turn away overlapping calls. The page can close
 * during a wait, so the coroutines check a QPointer to this object before using its members again,
 * while dispose() does the clean-up.
 */
#include "ConversationRecorder.h"
#include "base/PersianNumber.h"

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "base/Assign.h"
#include "base/Clock.h"
#include "base/Failures.h"
#include "base/Logging.h"
#include "base/MediaPlatformNative.h"
#include "base/Presence.h"
#include "frame/ShowToastError.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>

namespace zefamo {

ConversationRecorder::ConversationRecorder(ChatConversationPage &page) : QObject(&page), m_page(page)
{
    // Leaving the screen (the window minimised or hidden, or the application suspended or hidden
    // where a platform says so) ends a recording and keeps it; another window taking the focus does
    // not: the student may be looking something up while speaking.
    connect(&Presence::instance(), &Presence::windowShownChanged, this, [this](bool shown) {
        if (!shown && m_recording && !m_busy)
            stop(false);
    });
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { applicationStateChanged(int(state)); });
}

ConversationRecorder::~ConversationRecorder()
{
    dispose();
}

QString ConversationRecorder::text() const
{
    // Tens and units of the seconds are written separately to keep the leading zero: 65 gives
    // 1:05.
    return QStringLiteral("در حال ضبط ") + persianNumber(m_seconds / 60) + u':' +
           persianNumber((m_seconds % 60) / 10) + persianNumber(m_seconds % 10);
}

AudioRecorder &ConversationRecorder::device()
{
    // Made on first use. dispose() tests m_device directly, since going through here would create
    // a recorder just to release it.
    if (!m_device)
        m_device = AudioRecorder::create(this);
    return *m_device;
}

void ConversationRecorder::setBusy(bool busy)
{
    if (assignProperty(this, m_busy, busy, &ConversationRecorder::busyChanged))
        m_page.composer()->updateAvailability();
}

void ConversationRecorder::setRecording(bool recording)
{
    if (assignProperty(this, m_recording, recording, &ConversationRecorder::recordingChanged))
        m_page.composer()->updateAvailability();
}

void ConversationRecorder::setSeconds(int seconds)
{
    assignProperty(this, m_seconds, seconds, &ConversationRecorder::secondsChanged);
}

void ConversationRecorder::updateAvailability()
{
    const ConversationComposer &composer = *m_page.composer();
    // m_recording is not part of this, so a running recording does not by itself clear enabled;
    // start() refuses a second one on its own.
    assignProperty(this, m_enabled,
                   !composer.sending() && !composer.preparingFile() && !m_busy &&
                       !composer.attachmentPending(),
                   &ConversationRecorder::enabledChanged);
}

void ConversationRecorder::applicationStateChanged(int state)
{
    // Hiding the window may also arrive through Presence. The first stop() sets m_busy before it
    // waits, so the second signal does nothing.
    if ((state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) && m_recording && !m_busy)
        stop(false);
}

QCoro::Task<> ConversationRecorder::start()
{
    const ConversationComposer &composer = *m_page.composer();
    if (composer.sending() || composer.preparingFile() || m_busy || m_recording ||
        composer.attachmentPending())
        co_return;
    QPointer<ConversationRecorder> self(this);
    setBusy(true);
    try {
        const bool allowed = co_await device().requestPermission();
        if (!self)
            co_return;
        // Thrown rather than handled here, so that a refusal shares the clean-up and the message
        // below with other failures.
        if (!allowed)
            throw ChatFailure(permissionMessage);
        // Stored before the device starts, so that both the failure path and dispose() know which
        // file to delete.
        m_recordingFile = MediaPlatformNative::recordingPath();
        co_await device().start(*m_recordingFile);
        if (!self)
            co_return; // the screen's closing cancelled the recorder and deleted the file
        setSeconds(0);
        assignProperty(this, m_microphoneDenied, false, &ConversationRecorder::microphoneDeniedChanged);
        setRecording(true);
        // Counts ticks; at 180, shown as 3:00, the recording ends and is kept.
        m_timer = Clock::current().start(std::chrono::seconds(1), true, this, [this] {
            setSeconds(m_seconds + 1);
            if (m_seconds >= kMaxRecordSeconds)
                stop(false);
        });
    } catch (const std::exception &failure) {
        if (self) {
            if (m_recordingFile) {
                QFile::remove(*m_recordingFile);
                m_recordingFile.reset();
            }
            // Set for any failure to start, not just a refused permission; the next successful
            // start clears it.
            assignProperty(this, m_microphoneDenied, true, &ConversationRecorder::microphoneDeniedChanged);
            if (const auto *chat = dynamic_cast<const ChatFailure *>(&failure)) {
                ShowToastError::showError(*chat, this);
            } else {
                qCWarning(lcChat).noquote() << "the recorder did not start:" << failureText(failure);
                ShowToastError::showUnSuccess(startFailedMessage, this);
            }
        }
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> ConversationRecorder::stop(bool discard)
{
    if (!m_recording || m_busy)
        co_return;
    QPointer<ConversationRecorder> self(this);
    // The QPointer becomes null with the deletion, so a later dispose() deletes nothing twice.
    delete m_timer;
    setBusy(true);
    std::optional<QString> finished;
    try {
        if (discard) {
            co_await device().cancel();
        } else {
            finished = co_await device().stop();
            if (finished && self) {
                QByteArray content = co_await MediaPlatformNative::readRecording(*finished);
                // A file of 44 bytes or fewer holds no sound beyond its header and is dropped
                // without a message.
                if (self && content.size() > kWavHeaderBytes) {
                    m_page.composer()->setPending(std::move(content),
                                                  QStringLiteral("voice-") +
                                                      QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                                      QStringLiteral(".wav"));
                }
            }
        }
    } catch (const std::exception &failure) {
        if (self)
            m_page.error(failure);
    }
    // The recording file never outlives its stop.
    const std::optional<QString> leftover = finished ? finished : (self ? m_recordingFile : std::nullopt);
    // A failed removal is ignored, so that the state below is still reset.
    try {
        co_await MediaPlatformNative::removeRecording(leftover);
    } catch (const std::exception &) {
    }
    if (self) {
        // The order matters: the old path is forgotten before a new start() can store its own, and
        // recording ends before busy does, so that stop() cannot be entered again in between.
        m_recordingFile.reset();
        setRecording(false);
        setBusy(false);
    }
}

void ConversationRecorder::dispose()
{
    delete m_timer;
    // Tested first because cancel() is for a running recording. The device is released before the
    // file is deleted, as some platforms refuse to delete a file that is still open.
    if (m_device && m_device->isRecording())
        m_device->cancel();
    m_device.reset();
    if (m_recordingFile)
        QFile::remove(*m_recordingFile);
    m_recordingFile.reset();
}

QCoro::Task<> ConversationRecorder::openMicrophoneSettings()
{
    QPointer<ConversationRecorder> self(this);
    try {
        co_await MediaPlatformNative::openMicrophoneSettings();
    } catch (const std::exception &failure) {
        // The pointer is null if this object was destroyed during the wait.
        ShowToastError::showError(failure, self.data());
    }
}

} // namespace zefamo
