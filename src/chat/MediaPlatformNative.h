#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace zefamo {

class AudioPlayer;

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

// Local files and the system's shell for media: temporary copies of received files, recording files,
// opening files with their associated application, and the microphone settings page.
class MediaPlatformNative
{
public:
    static inline const QString noApplicationMessage = QStringLiteral("برنامه‌ای برای بازکردن این نوع فایل پیدا نشد.");
    static inline const QString microphoneSettingsMessage =
        QStringLiteral("تنظیمات میکروفن را از تنظیمات دستگاه باز کنید.");

    // The last piece of a name after any slash, with <>:"|?* replaced by "_".
    static QString name(const QString &fileName);
    // Writes a new temporary copy and has the system open it; gives the copy's path.
    static QCoro::Task<QString> openMedia(QByteArray content, QString fileName);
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
