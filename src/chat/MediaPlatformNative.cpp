/*
 * Writes received media to files in the temporary folder, hands them to the system or an audio
 * player, and looks after voice recordings. Bytes come either whole, through openMedia and
 * playMedia, or in pieces, through GrowingCopy, which collects them in a .part file and renames it
 * at the end; both ways take the final name from temporaryCopyPath. GrowingCopy::open and append
 * return false and keep the failure's text, which finish then throws as a PlainFailure.
 */
#include "MediaPlatformNative.h"

#include "AudioDevices.h"

#include "app/Clock.h"
#include "server/Failures.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace zefamo {

namespace {

class SystemLauncher : public Launcher
{
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Not owned: whoever sets a launcher keeps it alive until it is replaced, since current() hands
// out a reference to it.
Launcher *g_launcher = nullptr;

QString microsNow()
{
    return QString::number(Clock::current().now().time_since_epoch().count());
}

QString temporaryDirectory()
{
    const QString dir = QDir::tempPath();
    if (dir.isEmpty())
        throw PlainFailure(QStringLiteral("پوشهٔ موقت سیستم پیدا نشد."));
    return dir;
}

// NewOnly makes the open fail when the path already exists, so no file is overwritten.
void writeNew(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw PlainFailure(QStringLiteral("نوشتن فایل موقت ممکن نشد: ") + file.errorString());
    // write may leave bytes in QFile's buffer, so a full disk can show up only at the flush; both
    // results count.
    if (file.write(content) != content.size() || !file.flush())
        throw PlainFailure(QStringLiteral("نوشتن فایل موقت ممکن نشد: ") + file.errorString());
    file.close();
}

} // namespace

GrowingCopy::GrowingCopy() = default;
GrowingCopy::~GrowingCopy() = default;

// Creates the .part file on first use and returns true at once while it is there. Once m_failure
// is set, later calls return false without another try, so append cannot go on after a lost piece.
bool GrowingCopy::open()
{
    if (m_file || !m_failure.isEmpty())
        return m_file != nullptr;
    try {
        m_file = std::make_unique<QTemporaryFile>(temporaryDirectory() + QStringLiteral("/chat-XXXXXX.part"));
    } catch (const PlainFailure &e) {
        m_failure = e.message;
        return false;
    }
    if (!m_file->open()) {
        m_failure = writeFailedMessage + m_file->errorString();
        m_file.reset();
    }
    return m_file != nullptr;
}

bool GrowingCopy::append(const QByteArray &bytes)
{
    if (!open())
        return false;
    if (m_file->write(bytes) != bytes.size()) {
        m_failure = writeFailedMessage + m_file->errorString();
        m_file.reset();
        return false;
    }
    m_size += bytes.size();
    return true;
}

QString GrowingCopy::finish(const QString &fileName)
{
    // A file of no bytes still becomes a copy.
    if (!open())
        throw PlainFailure(m_failure);
    if (!m_file->flush())
        throw PlainFailure(writeFailedMessage + m_file->errorString());
    // The name is one no file has; the rename never replaces a file all the same.
    const QString path = MediaPlatformNative::temporaryCopyPath(fileName);
    if (m_file->rename(path)) {
        // QTemporaryFile deletes its file when destroyed. Turning that off only after the rename
        // keeps the finished copy, while after a failed rename the reset below removes the .part
        // file.
        m_file->setAutoRemove(false);
        m_file.reset();
        return path;
    }
    m_failure = writeFailedMessage + m_file->errorString();
    m_file.reset();
    throw PlainFailure(m_failure);
}

Launcher &Launcher::current()
{
    static SystemLauncher system;
    return g_launcher ? *g_launcher : system;
}

void Launcher::setCurrent(Launcher *launcher)
{
    g_launcher = launcher;
}

QString MediaPlatformNative::temporaryCopyPath(const QString &fileName)
{
    // Two copies of one name within one tick of a coarse clock would meet: the later one takes a
    // number after the time, so neither the copy nor its opening fails.
    const QString stamp = temporaryDirectory() + QStringLiteral("/chat-") + microsNow();
    const QString safe = u'-' + name(fileName);
    QString path = stamp + safe;
    // With the stamp /tmp/chat-500 and the name a.pdf, the tries end in chat-500-a.pdf,
    // chat-500-2-a.pdf, chat-500-3-a.pdf; the number stands before the name so that the extension
    // stays last. Nothing is reserved: the path was free only when tested.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stamp + u'-' + QString::number(n) + safe;
    return path;
}

QCoro::Task<QString> MediaPlatformNative::openMedia(QByteArray content, QString fileName)
{
    const QString path = temporaryCopyPath(fileName);
    writeNew(path, content);
    openCopy(path);
    co_return path;
}

void MediaPlatformNative::openCopy(const QString &path)
{
    // Marked before the launch, because Windows looks at the mark as the file is opened.
    markDownloaded(path);
    if (!Launcher::current().open(QUrl::fromLocalFile(path)))
        throw PlainFailure(noApplicationMessage);
}

QString MediaPlatformNative::zoneIdentifierStream(const QString &path)
{
    return path + QStringLiteral(":Zone.Identifier");
}

QByteArray MediaPlatformNative::zoneIdentifierContent()
{
    return QByteArrayLiteral("[ZoneTransfer]\r\nZoneId=3\r\n");
}

bool MediaPlatformNative::markDownloaded(const QString &path)
{
#ifdef Q_OS_WIN
    // The copy came from the server: Windows asks before running it, as for a browser's download.
    QFile stream(zoneIdentifierStream(path));
    // A file system without alternate streams, such as FAT, refuses this open.
    if (!stream.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray content = zoneIdentifierContent();
    return stream.write(content) == content.size();
#else
    Q_UNUSED(path);
    return false;
#endif
}

QCoro::Task<QString> MediaPlatformNative::playMedia(AudioPlayer *player, QByteArray content, QString fileName,
                                                    QString contentType)
{
    const QString path = temporaryCopyPath(fileName);
    writeNew(path, content);
    // When playFile throws, the caller never receives the path and could not delete the copy, so
    // it is removed here.
    try {
        co_await player->playFile(path, contentType);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    co_return path;
}

QString MediaPlatformNative::recordingPath()
{
    return temporaryDirectory() + QStringLiteral("/voice-") + microsNow() + QStringLiteral(".wav");
}

QCoro::Task<> MediaPlatformNative::removeRecording(std::optional<QString> path)
{
    // No path, or a file already gone, counts as removed rather than as a failure.
    if (!path || !QFile::exists(*path))
        co_return;
    QFile file(*path);
    if (!file.remove())
        throw PlainFailure(QStringLiteral("حذف فایل ضبط‌شده ممکن نشد: ") + file.errorString());
}

QCoro::Task<QByteArray> MediaPlatformNative::readRecording(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlainFailure(QStringLiteral("خواندن فایل ضبط‌شده ممکن نشد: ") + file.errorString());
    co_return file.readAll();
}

QCoro::Task<> MediaPlatformNative::openMicrophoneSettings()
{
    // This address scheme belongs to Windows. When nothing opens it, the failure's text sends the
    // student to the device's own settings.
    if (!Launcher::current().open(QUrl(QStringLiteral("ms-settings:privacy-microphone"))))
        throw PlainFailure(microphoneSettingsMessage);
    co_return;
}

} // namespace zefamo
