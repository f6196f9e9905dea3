#include "AudioDevices.h"

#include "AudioBackend.h"

#include "base/Failures.h"
#include "base/Logging.h"

#include <QCoroTimer>
#include <QFile>
#include <QPointer>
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

// The module's microphone or speaker; a failure to load the module is the device's failure.
template <typename Device>
std::unique_ptr<Device> systemDevice(std::unique_ptr<Device> (*audio::Backend::*make)())
{
    QString reason;
    const audio::Backend *backend = audio::systemBackend(reason);
    if (!backend)
        return nullptr;
    return (backend->*make)();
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
        release();
        if (!m_microphone)
            m_microphone = systemDevice(&audio::Backend::microphone);
        if (!m_microphone)
            throw PlainFailure(QStringLiteral("no microphone: the audio module is missing"));
        m_file = std::make_unique<QFile>(path);
        // Only the student may read what the microphone heard.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw PlainFailure(QStringLiteral("the recording file cannot be made: ") + m_file->errorString());
        m_file->write(wavHeader(0));
        QString reason;
        m_input = m_microphone->open(reason);
        if (!m_input) {
            release();
            QFile::remove(path);
            throw PlainFailure(reason);
        }
        QPointer<MicrophoneRecorder> self(this);
        // The samples are taken as they arrive and appended to the file.
        connect(m_input, &QIODevice::readyRead, this, [this] { take(); });
        // The stream opens on a later turn; a recorder released meanwhile is not touched again.
        for (int i = 0; i < 4 && m_microphone->state() == audio::Microphone::State::Starting; ++i) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            if (!self)
                co_return;
        }
        const auto state = m_microphone->state();
        if (state == audio::Microphone::State::Stopped || state == audio::Microphone::State::Failed) {
            release();
            QFile::remove(path);
            throw PlainFailure(QStringLiteral("the microphone did not start"));
        }
        m_path = path;
    }

    QCoro::Task<std::optional<QString>> stop() override
    {
        if (!m_microphone || !m_file)
            co_return std::nullopt;
        take();
        m_input = nullptr;
        m_microphone->stop();
        const QString path = m_path;
        // The header's sizes are known now.
        const qint64 size = m_file->size();
        const quint32 data = quint32(std::max<qint64>(0, size - kHeaderBytes));
        m_file->seek(0);
        m_file->write(wavHeader(data));
        const bool written = m_file->flush() && m_file->error() == QFileDevice::NoError;
        const QString reason = m_file->errorString();
        m_file.reset();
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

    bool isRecording() const override
    {
        return m_microphone && m_file && m_microphone->state() != audio::Microphone::State::Stopped;
    }

private:
    void take()
    {
        if (m_input && m_file)
            m_file->write(m_input->readAll());
    }

    void release()
    {
        m_input = nullptr;
        if (m_microphone)
            m_microphone->stop();
        m_file.reset();
        m_path.clear();
    }

    std::unique_ptr<audio::Microphone> m_microphone;
    std::unique_ptr<QFile> m_file;
    QPointer<QIODevice> m_input;
    QString m_path;
};

// The default speakers.
class SpeakerPlayer : public AudioPlayer
{
public:
    explicit SpeakerPlayer(QObject *parent) : AudioPlayer(parent) {}
    ~SpeakerPlayer() override
    {
        if (m_speaker) {
            // Nothing is told of a player that is going away.
            m_speaker->playingChanged = {};
            m_speaker->positionChanged = {};
            m_speaker->durationChanged = {};
        }
    }

    QCoro::Task<> playFile(QString path, QString contentType) override
    {
        Q_UNUSED(contentType); // the player finds the type from the file itself
        if (!m_speaker && !(m_speaker = speaker()))
            throw PlainFailure(QStringLiteral("پخش این فایل ممکن نشد."));
        QPointer<SpeakerPlayer> self(this);
        m_speaker->load(path);
        // The player accepts the file on a later turn; one released meanwhile is not touched again.
        for (int i = 0; i < 200 && m_speaker->status() == audio::Speaker::Status::Loading; ++i) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(25));
            if (!self)
                co_return;
        }
        if (m_speaker->status() == audio::Speaker::Status::Failed) {
            qCWarning(lcChat).noquote() << "the player refused a file:" << m_speaker->errorText();
            throw PlainFailure(QStringLiteral("پخش این فایل ممکن نشد."));
        }
        m_speaker->play();
    }
    void pause() override
    {
        if (m_speaker)
            m_speaker->pause();
    }
    void resume() override
    {
        if (m_speaker)
            m_speaker->play();
    }
    void seek(qint64 positionMs) override
    {
        if (m_speaker)
            m_speaker->seek(positionMs);
    }
    bool atEnd() const override { return m_speaker && m_speaker->status() == audio::Speaker::Status::Ended; }

private:
    std::unique_ptr<audio::Speaker> speaker()
    {
        auto made = systemDevice(&audio::Backend::speaker);
        if (made) {
            made->playingChanged = [this](bool playing) { Q_EMIT playingChanged(playing); };
            made->positionChanged = [this](qint64 position) { Q_EMIT positionChanged(position); };
            made->durationChanged = [this](qint64 duration) { Q_EMIT durationChanged(duration); };
        }
        return made;
    }

    std::unique_ptr<audio::Speaker> m_speaker;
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
