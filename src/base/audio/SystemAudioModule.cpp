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

namespace zefamo::audio {

namespace {
constexpr int kSampleRate = 16'000;

class SystemMicrophone final : public Microphone
{
public:
    ~SystemMicrophone() override { stop(); }

    QIODevice *open(QString &reason) override
    {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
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
