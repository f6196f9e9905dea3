#pragma once

#include "base/AudioDevices.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace zefamo {

class ChatConversationPage;
class ClockTimer;

// A voice message being recorded in a conversation: asking for the microphone, the running
// seconds, and the finished recording handed to the composer as its attachment.
class ConversationRecorder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of a conversation")
    // Starting or stopping is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(int seconds READ seconds NOTIFY secondsChanged)
    Q_PROPERTY(QString text READ text NOTIFY secondsChanged)
    Q_PROPERTY(bool microphoneDenied READ microphoneDenied NOTIFY microphoneDeniedChanged)
    // Whether a recording may start now.
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    static constexpr int kMaxRecordSeconds = 180;
    static constexpr int kWavHeaderBytes = 44;
    static inline const QString permissionMessage =
        QStringLiteral("برای ضبط ویس، اجازه استفاده از میکروفن را بدهید.");
    static inline const QString startFailedMessage =
        QStringLiteral("ضبط شروع نشد. اتصال و دسترسی میکروفن را بررسی کنید.");

    explicit ConversationRecorder(ChatConversationPage &page);
    ~ConversationRecorder() override;

    bool busy() const { return m_busy; }
    bool recording() const { return m_recording; }
    int seconds() const { return m_seconds; }
    QString text() const;
    bool microphoneDenied() const { return m_microphoneDenied; }
    bool enabled() const { return m_enabled; }
    std::optional<QString> recordingFile() const { return m_recordingFile; }

    Q_INVOKABLE void record() { start(); }
    Q_INVOKABLE void finish() { stop(false); }
    Q_INVOKABLE void cancel() { stop(true); }
    Q_INVOKABLE void showMicrophoneSettings() { openMicrophoneSettings(); }
    // The application's state changed (a Qt::ApplicationState).
    void applicationStateChanged(int state);

    QCoro::Task<> start();
    QCoro::Task<> stop(bool discard);
    QCoro::Task<> openMicrophoneSettings();
    // Stops a running recording without keeping it, releases the recorder, deletes the file.
    void dispose();
    // Works out again whether a recording may start, after this part or the composer changed.
    void updateAvailability();

Q_SIGNALS:
    void busyChanged();
    void recordingChanged();
    void secondsChanged();
    void microphoneDeniedChanged();
    void enabledChanged();

private:
    AudioRecorder &device();
    void setBusy(bool busy);
    void setRecording(bool recording);
    void setSeconds(int seconds);

    ChatConversationPage &m_page;
    bool m_busy = false;
    bool m_recording = false;
    int m_seconds = 0;
    bool m_microphoneDenied = false;
    bool m_enabled = true;
    std::optional<QString> m_recordingFile;
    std::unique_ptr<AudioRecorder> m_device;
    QPointer<ClockTimer> m_timer;
};

} // namespace zefamo
