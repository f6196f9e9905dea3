#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QTemporaryFile;

namespace zefamo {

class AudioPlayer;

// A received file's copy and what became of it: opened by the system, or held back because its type
// could run code (the student may then only save it to a folder).
struct OpenedCopy
{
    QString path;
    bool held = false;
};

// Opens a file or an address in the application the operating system associates with it.
class Launcher
{
public:
    virtual ~Launcher() = default;
    // True when something was opened.
    virtual bool open(const QUrl &url) = 0;

    static Launcher &current();
    // Replaces the launcher for the whole process; nullptr restores the system's.
    static void setCurrent(Launcher *launcher);
};

// A temporary copy written piece by piece as it arrives. Until it is finished it has no name a
// student could open (an unnamed file where the system allows it, else `chat-XXXXXX.part`), and it
// is removed when dropped unfinished, so a broken or cancelled download leaves nothing that looks
// complete.
class GrowingCopy
{
public:
    static inline const QString writeFailedMessage =
        QStringLiteral("فایل روی دیسک نوشته نشد؛ فضای خالی دیسک را بررسی کنید و دوباره تلاش کنید.");

    GrowingCopy();
    ~GrowingCopy();
    GrowingCopy(const GrowingCopy &) = delete;
    GrowingCopy &operator=(const GrowingCopy &) = delete;

    // Appends bytes; false (with `failure()` set) once writing has failed.
    bool append(const QByteArray &bytes);
    QString failure() const { return m_failure; }
    qint64 size() const { return m_size; }
    // Gives the copy its name (a new temporary copy path for `fileName`, never an existing file)
    // and its path; raises with the message when it cannot.
    QString finish(const QString &fileName);

private:
    bool open();

    std::unique_ptr<QTemporaryFile> m_file;
    QString m_failure;
    qint64 m_size = 0;
};

// Local files and the system's shell for media: temporary copies of received files, recording files,
// opening files with their associated application, and the microphone settings page.
class MediaPlatformNative
{
public:
    static inline const QString noApplicationMessage =
        QStringLiteral("برنامه‌ای برای بازکردن این نوع فایل پیدا نشد.");
    static inline const QString microphoneSettingsMessage =
        QStringLiteral("تنظیمات میکروفن را از تنظیمات دستگاه باز کنید.");
    static inline const QString noFolderMessage =
        QStringLiteral("پوشهٔ فایل‌های موقت ساخته نشد.");
    static inline const QString saveFailedMessage = QStringLiteral("ذخیرهٔ فایل در این پوشه ممکن نشد.");

    // The last piece of a name after any slash, with <>:"|?* replaced by "_", then cleaned
    // (FileSafety::cleanName): never empty, never a device name, at most 120 characters.
    static QString name(const QString &fileName);
    // Writes a new temporary copy and has the system open it, unless its type could run code.
    static QCoro::Task<OpenedCopy> openMedia(QByteArray content, QString fileName);
    // Has the system open a temporary copy already written in full (marked as downloaded first),
    // unless its type could run code: such a copy is held, not opened.
    static OpenedCopy openCopy(const QString &path);
    // Saves a copy into a folder the student chose, under the cleaned file name (numbered when the
    // name is taken; nothing there is replaced), marked as downloaded and never executable. Gives
    // the saved file's path.
    static QString saveCopy(const QString &copyPath, const QString &folder, const QString &fileName);
    // The alternate data stream Windows reads to know a file came from the internet, and its
    // content (zone 3, the internet), as browsers write them for their downloads.
    static QString zoneIdentifierStream(const QString &path);
    static QByteArray zoneIdentifierContent();
    // Marks a temporary copy as downloaded (Windows only; elsewhere nothing is written and false
    // comes back).
    static bool markDownloaded(const QString &path);
    // The path of a temporary copy of `fileName` made now (nothing is written).
    static QString temporaryCopyPath(const QString &fileName);
    // Writes a new temporary copy and starts `player` on it; gives the copy's path, which the caller
    // deletes when done. A copy the player refuses is deleted at once.
    static QCoro::Task<QString> playMedia(AudioPlayer *player, QByteArray content, QString fileName,
                                          QString contentType);
    static QString recordingPath();
    static QCoro::Task<> removeRecording(std::optional<QString> path);
    static QCoro::Task<QByteArray> readRecording(QString path);
    static QCoro::Task<> openMicrophoneSettings();
};

} // namespace zefamo
