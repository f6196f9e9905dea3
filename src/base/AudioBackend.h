#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

class QIODevice;

// The system's microphone and speakers, as the audio module gives them. Qt Multimedia (and with it
// PulseAudio or the Windows audio stack and their codecs) lives in that module alone, loaded the
// first time a recording or a voice message is played, so that a start that never uses audio does
// not link, map and relocate it. Both sides include this header; nothing but these interfaces and
// Qt's own types crosses between them, and no exception does.
namespace zefamo::audio {

// Raised whenever an interface below changes; a module of another version is not used.
constexpr int kBackendVersion = 1;

// The default microphone, recording 16 kHz mono 16-bit samples.
class Microphone
{
public:
    virtual ~Microphone() = default;
    // Opens the default microphone and starts it; gives the stream its samples arrive on (owned by
    // the microphone), or null with `reason` set when there is no microphone or it cannot record
    // that format.
    virtual QIODevice *open(QString &reason) = 0;
    enum class State
    {
        Starting,
        Active,
        Stopped,
        Failed
    };
    virtual State state() const = 0;
    virtual void stop() = 0;
};

// A player of one file from disk on the default speakers.
class Speaker
{
public:
    virtual ~Speaker() = default;
    enum class Status
    {
        Loading,
        Ready,
        Ended,
        Failed
    };
    virtual void load(const QString &path) = 0;
    virtual Status status() const = 0;
    virtual QString errorText() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;

    // Told on the speaker's thread as the playing state, position and duration change.
    std::function<void(bool)> playingChanged;
    std::function<void(qint64)> positionChanged;
    std::function<void(qint64)> durationChanged;
};

struct Backend
{
    int version;
    std::unique_ptr<Microphone> (*microphone)();
    std::unique_ptr<Speaker> (*speaker)();
};

// The module's one entry point.
using BackendEntry = const Backend *(*)();
inline constexpr char kBackendEntry[] = "zefamo_audio_backend";

// The module's file name on this system.
QString moduleFileName();
// Loads the module from the first of `folders` that holds it; null with `reason` set when none does
// or what is there is not a module of this version.
const Backend *loadBackend(const QStringList &folders, QString &reason);
// The module beside the program (where it is installed), loaded once and kept for the process's
// life; null with `reason` set when it cannot be loaded.
const Backend *systemBackend(QString &reason);

} // namespace zefamo::audio
