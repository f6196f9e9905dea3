/*
 * Records the default microphone into a 16 kHz mono WAV file and plays sound files on the
 * speakers, behind the AudioRecorder and AudioPlayer interfaces. create() returns the classes
 * defined here unless setFactory() has put another maker in their place. A recording begins with a
 * header that claims no samples, grows as the microphone delivers, and gets its true sizes in
 * stop(), so the file is complete only after that call. The coroutines that wait check afterwards
 * that their object still exists.
 */
#include "AudioDevices.h"

#include "base/Failures.h"
#include "base/Logging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCoroTimer>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QtEndian>

namespace zefamo {

namespace {
constexpr int kSampleRate = 16'000;
constexpr int kHeaderBytes = 44;

// Kept inside a function so that it is built on first use, whatever order other static objects
// start in.
AudioRecorder::Factory &recorderFactory()
{
    static AudioRecorder::Factory factory;
    return factory;
}

AudioPlayer::Factory &playerFactory()
{
    static AudioPlayer::Factory factory;
    return factory;
}

// WAV stores numbers lowest byte first, whatever the host's own order: 16 goes out as the bytes
// 16, 0.
void put16(QByteArray &out, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// The system's default microphone, written to a WAV file as the samples arrive.
class MicrophoneRecorder : public AudioRecorder
{
public:
    using AudioRecorder::AudioRecorder;
    ~MicrophoneRecorder() override { release(); }

    QCoro::Task<bool> requestPermission() override
    {
        // A desktop asks (or refuses) when the device is opened; a refusal then fails the start.
        co_return true;
    }

    QCoro::Task<> start(QString path) override
    {
        // Ends any earlier recording first, so that the recorder has one source and one file at a
        // time.
        release();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            throw PlainFailure(QStringLiteral("no microphone"));
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            throw PlainFailure(QStringLiteral("the microphone does not record 16 kHz mono"));
        // NewOnly makes the open fail when the path already exists, so a start cannot overwrite an
        // earlier recording.
        m_file = std::make_unique<QFile>(path);
        // Only the student may read what the microphone heard.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw PlainFailure(QStringLiteral("the recording file cannot be made: ") + m_file->errorString());
        // Holds the place of the header: the samples follow it, and stop() writes over it once
        // their length is known.
        m_file->write(wavHeader(0));
        m_source = std::make_unique<QAudioSource>(device, format);
        QPointer<MicrophoneRecorder> self(this);
        // `self` turns null when the recorder is deleted; `source` also does when cancel()
        // releases the stream during the waits below.
        QPointer<QAudioSource> source(m_source.get());
        // The samples are taken as they arrive and appended to the file.
        m_input = source->start();
        if (m_input)
            connect(m_input, &QIODevice::readyRead, this, [this] { take(); });
        // The stream opens on a later turn; a recorder released meanwhile is not touched again.
        for (int i = 0;
             i < 4 && source && source->error() == QAudio::NoError && source->state() != QAudio::ActiveState;
             ++i)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        if (!self)
            co_return;
        // The loop above waits at most 4 times 50 ms, 200 ms in all. A stream that is idle by
        // then, without error, still counts as started.
        if (!source || source->error() != QAudio::NoError || source->state() == QAudio::StoppedState) {
            release();
            QFile::remove(path);
            throw PlainFailure(QStringLiteral("the microphone did not start"));
        }
        // Set last: a cancel() during the waits finds no path here, and the branch above, seeing
        // the source gone, removes the file itself.
        m_path = path;
    }

    QCoro::Task<std::optional<QString>> stop() override
    {
        if (!m_source)
            co_return std::nullopt;
        // Takes the samples that came since the last readyRead. This has to happen before the
        // source is stopped and deleted, because m_input belongs to it.
        take();
        m_source->stop();
        m_source.reset();
        const QString path = m_path;
        // The header's sizes are known now.
        const qint64 size = m_file->size();
        // A file of 32,044 bytes holds 32,000 bytes of samples, one second. The lower bound keeps
        // a file shorter than its header from wrapping round to a huge unsigned length.
        const quint32 data = quint32(std::max<qint64>(0, size - kHeaderBytes));
        m_file->seek(0);
        m_file->write(wavHeader(data));
        // Written bytes may still sit in the buffer, so a full disk can show itself first at this
        // flush.
        const bool written = m_file->flush() && m_file->error() == QFileDevice::NoError;
        const QString reason = m_file->errorString();
        m_file.reset();
        // With the path forgotten, a later cancel() leaves the finished file alone; it is the
        // caller's now.
        m_path.clear();
        if (!written) {
            // The part written is of no use; the caller removes the file.
            qCWarning(lcChat).noquote() << "the recording could not be written:" << reason;
            throw PlainFailure(QStringLiteral(
                "ذخیرهٔ صدای ضبط‌شده ممکن نشد؛ فضای خالی دیسک را بررسی کنید."));
        }
        co_return path;
    }

    QCoro::Task<> cancel() override
    {
        // Copied first, because release() clears m_path.
        const QString path = m_path;
        release();
        if (!path.isEmpty())
            QFile::remove(path);
        co_return;
    }

    bool isRecording() const override { return m_source && m_source->state() != QAudio::StoppedState; }

private:
    void take()
    {
        if (m_input && m_file)
            m_file->write(m_input->readAll());
    }

    void release()
    {
        // Cleared before the stop, so that a readyRead raised while stopping finds nothing for
        // take() to read.
        m_input = nullptr;
        if (m_source)
            m_source->stop();
        m_source.reset();
        m_file.reset();
        m_path.clear();
    }

    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_input;
    QString m_path;
};

// Qt Multimedia's player on the default speakers.
class SpeakerPlayer : public AudioPlayer
{
public:
    explicit SpeakerPlayer(QObject *parent) : AudioPlayer(parent)
    {
        m_player.setAudioOutput(&m_output);
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    // Paused and stopped both arrive as false; atEnd() is what tells a finished
                    // file from a paused one.
                    Q_EMIT playingChanged(state == QMediaPlayer::PlayingState);
                });
        connect(&m_player, &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
        connect(&m_player, &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    }
    ~SpeakerPlayer() override { m_player.stop(); }

    QCoro::Task<> playFile(QString path, QString contentType) override
    {
        Q_UNUSED(contentType); // the player finds the type from the file itself
        QPointer<SpeakerPlayer> self(this);
        // The wait below lasts at most 200 times 25 ms, 5 seconds. Its condition tests `self`
        // before m_player, since the player is a member and goes with this object.
        m_player.setSource(QUrl::fromLocalFile(path));
        // The player accepts the file on a later turn; one released meanwhile is not touched again.
        for (int i = 0; i < 200 && self && m_player.mediaStatus() == QMediaPlayer::LoadingMedia &&
                        m_player.error() == QMediaPlayer::NoError;
             ++i)
            co_await QCoro::sleepFor(std::chrono::milliseconds(25));
        if (!self)
            co_return;
        // A file still loading when the wait runs out passes these checks, and play() is called on
        // it all the same.
        if (m_player.error() != QMediaPlayer::NoError ||
            m_player.mediaStatus() == QMediaPlayer::InvalidMedia ||
            m_player.mediaStatus() == QMediaPlayer::NoMedia) {
            qCWarning(lcChat).noquote() << "the player refused a file:" << m_player.errorString();
            throw PlainFailure(QStringLiteral("پخش این فایل ممکن نشد."));
        }
        m_player.play();
    }
    void pause() override { m_player.pause(); }
    void resume() override { m_player.play(); }
    void seek(qint64 positionMs) override { m_player.setPosition(positionMs); }
    bool atEnd() const override { return m_player.mediaStatus() == QMediaPlayer::EndOfMedia; }

private:
    QMediaPlayer m_player;
    QAudioOutput m_output;
};
} // namespace

// The fields must add up to kHeaderBytes: stop() writes them over the start of the file and
// subtracts that number from its size.
QByteArray wavHeader(quint32 dataBytes)
{
    QByteArray h;
    h.reserve(kHeaderBytes);
    h.append("RIFF", 4);
    // This size leaves out the 8 bytes up to its own end, so the rest of the header counts 44 - 8
    // = 36. One second of sound, 32,000 bytes, gives 32,036 here.
    put32(h, 36 + dataBytes);
    h.append("WAVEfmt ", 8);
    put32(h, 16); // size of the format block
    put16(h, 1);  // PCM
    put16(h, 1);  // mono
    put32(h, kSampleRate);
    put32(h, kSampleRate * 2); // bytes per second
    put16(h, 2);               // bytes per frame
    put16(h, 16);              // bits per sample
    h.append("data", 4);
    put32(h, dataBytes);
    return h;
}

std::unique_ptr<AudioRecorder> AudioRecorder::create(QObject *parent)
{
    if (recorderFactory())
        return recorderFactory()(parent);
    return std::make_unique<MicrophoneRecorder>(parent);
}

// Counts for recorders created afterwards; those already made stay as they are.
void AudioRecorder::setFactory(Factory factory)
{
    recorderFactory() = std::move(factory);
}

std::unique_ptr<AudioPlayer> AudioPlayer::create(QObject *parent)
{
    if (playerFactory())
        return playerFactory()(parent);
    return std::make_unique<SpeakerPlayer>(parent);
}

void AudioPlayer::setFactory(Factory factory)
{
    playerFactory() = std::move(factory);
}

} // namespace zefamo
