#pragma once

#include "ChatConversationPage.h"
#include "frame/HeldFile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

// The attachment of one message, inside its bubble: its name, its size and the button that fetches
// the content once and hands a copy to the application the system opens it with.
class AttachmentTile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY changed)
    Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY changed)
    Q_PROPERTY(qint64 size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(bool pending READ pending WRITE setPending NOTIFY changed)
    Q_PROPERTY(QString downloadPath READ downloadPath WRITE setDownloadPath NOTIFY changed)
    Q_PROPERTY(
        zefamo::ChatConversationPage *conversation READ conversation WRITE setConversation NOTIFY changed)
    Q_PROPERTY(bool voice READ isVoice NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString actionName READ actionName NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    Q_PROPERTY(bool prepared READ prepared NOTIFY playbackChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY playbackChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY playbackChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY playbackChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY playbackChanged)
    // The seek slider's range: the duration in milliseconds, at least 1.
    Q_PROPERTY(qint64 sliderMaximum READ sliderMaximum NOTIFY playbackChanged)
    Q_PROPERTY(QString seekName READ seekName CONSTANT)
    // A file whose type could run code: named with its type beside a warning, never opened.
    Q_PROPERTY(bool runsCode READ runsCode NOTIFY changed)
    Q_PROPERTY(QString warning READ warning NOTIFY changed)
    Q_PROPERTY(zefamo::HeldFile *held READ held CONSTANT)
    // A picture: shown as a small preview above its row once fetched and decoded.
    Q_PROPERTY(bool picture READ isPicture NOTIFY changed)
    // The preview as a data address of a small PNG; empty until made, and when the picture cannot be
    // read (the row alone stays).
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY thumbnailChanged)
public:
    using QObject::QObject;
    ~AttachmentTile() override;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    QString contentType() const { return m_contentType; }
    void setContentType(const QString &type);
    qint64 size() const { return m_size; }
    void setSize(qint64 size);
    bool pending() const { return m_pending; }
    void setPending(bool pending);
    QString downloadPath() const { return m_downloadPath; }
    void setDownloadPath(const QString &path);
    ChatConversationPage *conversation() const { return m_conversation; }
    void setConversation(ChatConversationPage *page);

    bool isVoice() const { return m_contentType.startsWith(QLatin1String("audio")); }
    bool busy() const { return m_busy; }
    QString title() const;
    QString subtitle() const;
    QString actionName() const;
    bool runsCode() const;
    QString warning() const;
    HeldFile *held() { return &m_held; }
    bool isPicture() const;
    QString thumbnail() const { return m_thumbnail; }
    // The largest side of a preview, and the most pixels a picture may declare to be decoded.
    static constexpr int kThumbnailSide = 240;
    static constexpr qint64 kMaxPicturePixels = 40'000'000;
    // A preview of `bytes`, at most kThumbnailSide on its longer side, as a PNG; empty when the
    // bytes are no picture, or one too large to decode.
    static QByteArray thumbnailOf(const QByteArray &bytes);
    // Kilobytes, rounded up, in ASCII digits.
    static QString kilobytes(qint64 bytes);

    bool playing() const { return m_playing; }
    bool prepared() const { return m_prepared; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    QString positionText() const { return time(m_position); }
    QString durationText() const { return time(m_duration); }
    qint64 sliderMaximum() const { return std::max<qint64>(1, m_duration); }
    QString seekName() const { return QStringLiteral("جابه‌جایی در پیام صوتی"); }
    std::optional<QString> playedFile() const { return m_playedFile; }
    // Minutes (not padded, not limited to 59), ":", seconds in two digits: 5 s gives 0:05.
    static QString time(qint64 milliseconds);

    Q_INVOKABLE void handleTap();
    // Moves the playback to a slider value (milliseconds).
    Q_INVOKABLE void seek(double milliseconds);
    // Fetches (with the session, from the portal only) and decodes the preview of a picture, once.
    Q_INVOKABLE void loadThumbnail();

Q_SIGNALS:
    void changed();
    void playbackChanged();
    void thumbnailChanged();

private:
    QCoro::Task<> open();
    QCoro::Task<> fetchThumbnail();
    // Fetches the content once into m_cachedBytes; false when the row went meanwhile.
    // The attachment's bytes (`opening` when the student opens it, rather than its preview).
    QCoro::Task<bool> content(bool opening);
    AudioPlayer &player();

    QString m_fileName;
    QString m_contentType = QStringLiteral("application/octet-stream");
    qint64 m_size = 0;
    bool m_pending = false;
    QString m_downloadPath;
    QPointer<ChatConversationPage> m_conversation;
    bool m_busy = false;
    std::optional<QByteArray> m_cachedBytes;
    std::unique_ptr<AudioPlayer> m_player;
    bool m_playing = false;
    bool m_prepared = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    std::optional<QString> m_playedFile;
    HeldFile m_held;
    QString m_thumbnail;
    bool m_thumbnailAsked = false;
};

} // namespace zefamo
