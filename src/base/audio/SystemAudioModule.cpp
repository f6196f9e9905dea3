// The audio module: the system's microphone and speakers through Qt Multimedia. The client loads
// it the first time a recording or a voice message is played (see base/AudioBackend.h).

#include "base/AudioBackend.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#if defined(__GLIBC__)
#include <cstdio>
#include <mutex>
#include <stdlib.h>
#include <unistd.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zefamo::audio {

namespace {
constexpr int kSampleRate = 16'000;

#if defined(__GLIBC__)
// Qt Multimedia takes its PulseAudio connection down as the process exits, from the exiting thread
// and while the connection's own thread still runs, and now and then PulseAudio's bookkeeping of
// that thread trips over it and aborts the process. Once the audio system is in use, the process
// therefore ends before that teardown: with its exit status, the standard streams flushed and (in a
// sanitizer build) its leak check done. Nothing of the program's own is lost: the application
// object, the engine and the pages are gone by then, and the program writes its preferences as its
// main function ends. Exit handlers run last registered first, and libraries' finalizers after
// them, so this one, registered once the audio system is up (its device list asked for), runs
// before the audio system's teardown.
void endBeforeTheAudioSystem(int status, void *)
{
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    _exit(status);
}

void endsBeforeTheAudioSystem()
{
    static std::once_flag registered;
    std::call_once(registered, [] { on_exit(&endBeforeTheAudioSystem, nullptr); });
}
#else
void endsBeforeTheAudioSystem() {}
#endif

class SystemMicrophone final : public Microphone
{
public:
    ~SystemMicrophone() override { stop(); }

    QIODevice *open(QString &reason) override
    {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        endsBeforeTheAudioSystem();
        if (device.isNull()) {
            reason = QStringLiteral("no microphone");
            return nullptr;
        }
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            reason = QStringLiteral("the microphone does not record 16 kHz mono");
            return nullptr;
        }
        m_source = std::make_unique<QAudioSource>(device, format);
        QIODevice *input = m_source->start();
        if (!input) {
            m_source.reset();
            reason = QStringLiteral("the microphone did not start");
        }
        return input;
    }

    State state() const override
    {
        if (!m_source || m_source->state() == QAudio::StoppedState)
            return State::Stopped;
        if (m_source->error() != QAudio::NoError)
            return State::Failed;
        return m_source->state() == QAudio::ActiveState ? State::Active : State::Starting;
    }

    void stop() override
    {
        if (m_source)
            m_source->stop();
        m_source.reset();
    }

private:
    std::unique_ptr<QAudioSource> m_source;
};

class SystemSpeaker final : public Speaker
{
public:
    SystemSpeaker()
    {
        m_player.setAudioOutput(&m_output);
        endsBeforeTheAudioSystem();
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player,
                         [this](QMediaPlayer::PlaybackState state) {
                             if (playingChanged)
                                 playingChanged(state == QMediaPlayer::PlayingState);
                         });
        QObject::connect(&m_player, &QMediaPlayer::positionChanged, &m_player, [this](qint64 position) {
            if (positionChanged)
                positionChanged(position);
        });
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_player, [this](qint64 duration) {
            if (durationChanged)
                durationChanged(duration);
        });
    }
    ~SystemSpeaker() override { m_player.stop(); }

    void load(const QString &path) override { m_player.setSource(QUrl::fromLocalFile(path)); }

    Status status() const override
    {
        if (m_player.error() != QMediaPlayer::NoError)
            return Status::Failed;
        switch (m_player.mediaStatus()) {
        case QMediaPlayer::LoadingMedia:
            return Status::Loading;
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::InvalidMedia:
            return Status::Failed;
        case QMediaPlayer::EndOfMedia:
            return Status::Ended;
        default:
            return Status::Ready;
        }
    }

    QString errorText() const override { return m_player.errorString(); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void seek(qint64 positionMs) override { m_player.setPosition(positionMs); }

private:
    QMediaPlayer m_player;
    QAudioOutput m_output;
};

std::unique_ptr<Microphone> makeMicrophone()
{
    return std::make_unique<SystemMicrophone>();
}

std::unique_ptr<Speaker> makeSpeaker()
{
    return std::make_unique<SystemSpeaker>();
}
} // namespace

} // namespace zefamo::audio

extern "C" Q_DECL_EXPORT const zefamo::audio::Backend *zefamo_audio_backend()
{
    static const zefamo::audio::Backend backend{zefamo::audio::kBackendVersion,
                                                &zefamo::audio::makeMicrophone, &zefamo::audio::makeSpeaker};
    return &backend;
}
