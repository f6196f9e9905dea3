#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zefamo {

// The microphone, recording one WAV file at a time (16 kHz, mono, 16-bit PCM). One recorder
// belongs to one conversation screen.
class AudioRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the microphone may be used, asking the system when it has not been decided.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Starts recording into a new file at `path`; fails when the microphone cannot be opened.
    virtual QCoro::Task<> start(QString path) = 0;
    // Stops and completes the file; gives its path, or nothing when there was none.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Stops and drops what was recorded.
    virtual QCoro::Task<> cancel() = 0;
    virtual bool isRecording() const = 0;

    // A new recorder: the system's microphone, or what a test put in its place.
    static std::unique_ptr<AudioRecorder> create(QObject *parent = nullptr);
    using Factory = std::function<std::unique_ptr<AudioRecorder>(QObject *)>;
    static void setFactory(Factory factory);
};

// Plays one file from disk and reports its state, position and duration (milliseconds).
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads a file and starts playing it once the player has accepted it; fails with the
    // player's reason when it cannot play it.
    virtual QCoro::Task<> playFile(QString path, QString contentType) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual bool atEnd() const = 0;

    static std::unique_ptr<AudioPlayer> create(QObject *parent = nullptr);
    using Factory = std::function<std::unique_ptr<AudioPlayer>(QObject *)>;
    static void setFactory(Factory factory);

Q_SIGNALS:
    void playingChanged(bool playing);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
};

// The WAV header of 16 kHz mono 16-bit PCM holding `dataBytes` bytes of samples (44 bytes).
QByteArray wavHeader(quint32 dataBytes);

} // namespace zefamo
