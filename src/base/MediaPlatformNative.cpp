/*
 * Puts received media on disk and hands it to the system's applications or to an audio player.
 * Content that is already whole goes through writeNew, while content arriving in pieces grows in a
 * GrowingCopy until finish names it; both take their final path from temporaryCopyPath. openCopy
 * marks such a file as downloaded and checks its type before launching it, and saveCopy duplicates
 * it into a chosen folder. A failed write is logged with the file's own error, while the caller
 * gets a fixed message.
 */
#include "MediaPlatformNative.h"

#include "AudioDevices.h"

#include "FileSafety.h"

#include "base/Clock.h"
#include "base/Failures.h"
#include "base/Logging.h"
#include "base/PrivateFiles.h"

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

// Not owned: whoever sets a launcher keeps it alive until it is replaced or reset to nullptr.
Launcher *g_launcher = nullptr;

QString microsNow()
{
    return QString::number(Clock::current().now().time_since_epoch().count());
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString temporaryDirectory()
{
    const QString dir = PrivateFiles::folder();
    // Stops here because an empty folder plus "/chat-..." would name a file in the root directory.
    if (dir.isEmpty())
        throw PlainFailure(MediaPlatformNative::noFolderMessage);
    return dir;
}

// Writes a new owner-only file; a file written only in part (a full disk) is removed.
void writeNew(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // NewOnly makes the open fail if the path has come into use since it was chosen. The
    // permissions are given at creation, so there is no moment with wider ones.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        qCWarning(lcChat).noquote() << "a copy could not be made:" << file.errorString();
        throw PlainFailure(GrowingCopy::writeFailedMessage);
    }
    // write may only fill a buffer, so a full disk can first show at the flush.
    if (file.write(content) != content.size() || !file.flush()) {
        qCWarning(lcChat).noquote() << "a copy could not be written:" << file.errorString();
        file.close();
        file.remove();
        throw PlainFailure(GrowingCopy::writeFailedMessage);
    }
    file.close();
}

} // namespace

GrowingCopy::GrowingCopy() = default;
GrowingCopy::~GrowingCopy() = default;

bool GrowingCopy::open()
{
    // The first call settles the outcome. After a failure m_failure stays set, so a later piece
    // cannot start a fresh file that lacks the earlier ones.
    if (m_file || !m_failure.isEmpty())
        return m_file != nullptr;
    // Caught because append reports failure by its return value; finish throws the stored message
    // again.
    try {
        m_file = std::make_unique<QTemporaryFile>(temporaryDirectory() + QStringLiteral("/chat-XXXXXX.part"));
    } catch (const PlainFailure &e) {
        m_failure = e.message;
        return false;
    }
    if (!m_file->open()) {
        qCWarning(lcChat).noquote() << "a download could not be started on disk:" << m_file->errorString();
        m_failure = writeFailedMessage;
        m_file.reset();
    }
    return m_file != nullptr;
}

bool GrowingCopy::append(const QByteArray &bytes)
{
    if (!open())
        return false;
    if (m_file->write(bytes) != bytes.size()) {
        // The part written so far goes with the file (it removes itself).
        qCWarning(lcChat).noquote() << "a download could not be written:" << m_file->errorString();
        m_failure = writeFailedMessage;
        m_file.reset();
        return false;
    }
    // Counted only once the whole piece was accepted.
    m_size += bytes.size();
    return true;
}

QString GrowingCopy::finish(const QString &fileName)
{
    // A file of no bytes still becomes a copy.
    if (!open())
        throw PlainFailure(m_failure);
    // Flushed before the rename, so that a late write error is met while the file still removes
    // itself.
    if (!m_file->flush()) {
        qCWarning(lcChat).noquote() << "a download could not be written:" << m_file->errorString();
        m_failure = writeFailedMessage;
        m_file.reset();
        throw PlainFailure(m_failure);
    }
    // The name is one no file has; the rename never replaces a file all the same.
    const QString path = MediaPlatformNative::temporaryCopyPath(fileName);
    // The order matters: until the rename succeeds the file must still remove itself, and
    // afterwards automatic removal has to be off before the reset, which would otherwise delete
    // the finished copy.
    if (m_file->rename(path)) {
        m_file->setAutoRemove(false);
        m_file.reset();
        return path;
    }
    qCWarning(lcChat).noquote() << "a download could not be named:" << m_file->errorString();
    m_failure = writeFailedMessage;
    m_file.reset();
    throw PlainFailure(m_failure);
}

Launcher &Launcher::current()
{
    static SystemLauncher system;
    // Looked up at each call, so a launcher set later serves the next opening.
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
    // With a stamp ending in chat-1000, report.pdf becomes chat-1000-report.pdf, then
    // chat-1000-2-report.pdf. The name stays last, which keeps the extension. The check reserves
    // nothing; writeNew and the rename in finish still refuse an existing file.
    QString path = stamp + safe;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stamp + u'-' + QString::number(n) + safe;
    return path;
}

QCoro::Task<OpenedCopy> MediaPlatformNative::openMedia(QByteArray content, QString fileName)
{
    const QString path = temporaryCopyPath(fileName);
    writeNew(path, content);
    co_return openCopy(path);
}

OpenedCopy MediaPlatformNative::openCopy(const QString &path)
{
    // Marked before the launch, so the mark is there when the system opens the file. A failed mark
    // does not stop the opening, and it is logged only on Windows because false is the normal
    // result elsewhere.
    if (!markDownloaded(path)) {
#ifdef Q_OS_WIN
        qCWarning(lcChat) << "a copy could not be marked as downloaded";
#endif
    }
    // A type that could run code is held for the student's informed choice, never launched.
    if (FileSafety::fileRunsCode(path))
        return OpenedCopy{path, true};
    if (!Launcher::current().open(QUrl::fromLocalFile(path)))
        throw PlainFailure(noApplicationMessage);
    return OpenedCopy{path, false};
}

QString MediaPlatformNative::saveCopy(const QString &copyPath, const QString &folder, const QString &fileName)
{
    const QFileInfo target(folder);
    if (folder.isEmpty() || !target.isDir())
        throw PlainFailure(saveFailedMessage);
    // The student's folder keeps what is there: a name in use takes a number before its extension.
    const QString safe = name(fileName);
    // Only the last dot counts: a.tar.gz becomes "a.tar (2).gz". A name whose only dot comes first
    // has no extension here, so its number goes at the end.
    const qsizetype dot = safe.lastIndexOf(u'.');
    const QString base = dot > 0 ? safe.left(dot) : safe;
    const QString suffix = dot > 0 ? safe.mid(dot) : QString();
    QString path = target.absoluteFilePath() + u'/' + safe;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = target.absoluteFilePath() + u'/' + base + QStringLiteral(" (") + QString::number(n) + u')' +
               suffix;

    QFile source(copyPath);
    QFile saved(path);
    // The source is opened first, so an unreadable copy leaves no empty file in the folder. Unlike
    // the temporary copies, the saved file is readable by others.
    if (!source.open(QIODevice::ReadOnly) ||
        !saved.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther)) {
        qCWarning(lcChat).noquote() << "a file could not be saved:" << source.errorString()
                                    << saved.errorString();
        throw PlainFailure(saveFailedMessage);
    }
    // Never marked executable, whatever it is: saving is not running.
    bool ok = true;
    // Copied in pieces of 256 KiB to keep memory use level. An empty piece before the end means a
    // read error and must end the loop, which would otherwise never finish. An empty source skips
    // the loop and is saved as an empty file.
    while (ok && !source.atEnd()) {
        const QByteArray piece = source.read(256 * 1024);
        ok = !piece.isEmpty() && saved.write(piece) == piece.size();
    }
    ok = ok && saved.flush();
    // Removing is right here because NewOnly guarantees that this call created the file.
    if (!ok) {
        qCWarning(lcChat).noquote() << "a file could not be saved:" << saved.errorString();
        saved.close();
        saved.remove();
        throw PlainFailure(saveFailedMessage);
    }
    saved.close();
    if (!markDownloaded(path)) {
#ifdef Q_OS_WIN
        qCWarning(lcChat) << "a saved file could not be marked as downloaded";
#endif
    }
    return path;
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
    // Fails on file systems without alternate streams, such as FAT.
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
    // Catches every kind of exception: the caller never learns the path in that case, so nobody
    // else could delete the copy.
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
    // No path, or a file that is already gone, counts as removed.
    if (!path || !QFile::exists(*path))
        co_return;
    QFile file(*path);
    if (!file.remove()) {
        qCWarning(lcChat).noquote() << "a recording could not be removed:" << file.errorString();
        throw PlainFailure(QStringLiteral("حذف فایل ضبط‌شده ممکن نشد."));
    }
}

QCoro::Task<QByteArray> MediaPlatformNative::readRecording(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcChat).noquote() << "a recording could not be read:" << file.errorString();
        throw PlainFailure(QStringLiteral("خواندن فایل ضبط‌شده ممکن نشد."));
    }
    co_return file.readAll();
}

QCoro::Task<> MediaPlatformNative::openMicrophoneSettings()
{
    // The ms-settings scheme belongs to Windows; where nothing handles it, the message asks the
    // user to open the settings by hand.
    if (!Launcher::current().open(QUrl(QStringLiteral("ms-settings:privacy-microphone"))))
        throw PlainFailure(microphoneSettingsMessage);
    co_return;
}

} // namespace zefamo
