/*
 * Backs the row of one message's attachment: a tap plays a voice message or passes another file on
 * to be opened, and a picture also gets a small preview. Both the tap and the preview take their
 * bytes from content(), which tries the cached bytes, the pending attachment, the kept copy and
 * the server, in that order. The first successful voice tap prepares the player; later ones pause
 * or resume it. The coroutines hold a QPointer to the tile, because the row can be destroyed while
 * they wait.
 */
#include "AttachmentTile.h"
#include "base/PersianNumber.h"
#include "persian/DateHelper.h"

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "base/Failures.h"
#include "base/FileSafety.h"
#include "base/Logging.h"
#include "base/MediaPlatformNative.h"
#include "frame/ShowToastError.h"
#include "server/OfflineStore.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cmath>

namespace zefamo {

AttachmentTile::~AttachmentTile()
{
    // The player goes first, then its copy of the file.
    if (m_player)
        m_player->disconnect(this);
    // A player may report a change of state while it is being stopped and deleted; the disconnect
    // above keeps that from emitting signals out of a tile that is going away.
    m_player.reset();
    if (m_playedFile)
        QFile::remove(*m_playedFile);
}

QString AttachmentTile::time(qint64 milliseconds)
{
    // Part seconds are dropped and negative times count as zero: 125,900 ms is 125 s, so 2
    // minutes, then the digits 0 and 5.
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return persianNumber(seconds / 60) + u':' + persianNumber((seconds % 60) / 10) +
           persianNumber(seconds % 10);
}

AudioPlayer &AttachmentTile::player()
{
    if (!m_player) {
        // The tile is the parent and also holds the pointer. The player is still freed once, since
        // a deleted child leaves its parent's list.
        m_player = AudioPlayer::create(this);
        connect(m_player.get(), &AudioPlayer::playingChanged, this, [this](bool playing) {
            m_playing = playing;
            Q_EMIT playbackChanged();
            // actionName depends on m_playing but is announced by changed, so both signals are
            // needed here.
            Q_EMIT changed();
        });
        connect(m_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 position) {
            m_position = position;
            Q_EMIT playbackChanged();
        });
        connect(m_player.get(), &AudioPlayer::durationChanged, this, [this](qint64 duration) {
            m_duration = duration;
            Q_EMIT playbackChanged();
        });
    }
    return *m_player;
}

void AttachmentTile::seek(double milliseconds)
{
    // Does nothing until a first tap has prepared the file, so an early move of the slider does
    // not create a player.
    if (m_player && m_prepared)
        m_player->seek(qint64(std::llround(milliseconds)));
}

void AttachmentTile::setFileName(const QString &name)
{
    m_fileName = name;
    Q_EMIT changed();
}

void AttachmentTile::setContentType(const QString &type)
{
    m_contentType = type;
    Q_EMIT changed();
}

void AttachmentTile::setSize(qint64 size)
{
    m_size = size;
    Q_EMIT changed();
}

void AttachmentTile::setPending(bool pending)
{
    m_pending = pending;
    Q_EMIT changed();
}

void AttachmentTile::setDownloadPath(const QString &path)
{
    m_downloadPath = path;
    Q_EMIT changed();
}

void AttachmentTile::setConversation(ChatConversationPage *page)
{
    m_conversation = page;
    Q_EMIT changed();
}

QString AttachmentTile::kilobytes(qint64 bytes)
{
    // Adding 1023 rounds up: 1 byte and 1024 bytes both give 1, and 1025 bytes give 2.
    return QString::number(bytes <= 0 ? 0 : (bytes + 1023) / 1024);
}

QString AttachmentTile::title() const
{
    // The name as it is stored (marks that reorder text removed), isolated so its type reads last.
    return isVoice() ? QStringLiteral("پیام صوتی")
                     : FileSafety::isolated(MediaPlatformNative::name(m_fileName));
}

bool AttachmentTile::runsCode() const
{
    // False for a voice message whatever its name, so warning() is then empty as well.
    return !isVoice() && FileSafety::runsCode(MediaPlatformNative::name(m_fileName));
}

QString AttachmentTile::warning() const
{
    return runsCode() ? HeldFile::warning(m_fileName) : QString();
}

QString AttachmentTile::subtitle() const
{
    const QString size = DateHelper::persianDigits(kilobytes(m_size)) + QStringLiteral(" کیلوبایت");
    return m_pending ? QStringLiteral("آماده ارسال • ") + size : size;
}

QString AttachmentTile::actionName() const
{
    if (!isVoice())
        return QStringLiteral("دریافت فایل");
    return m_playing ? QStringLiteral("توقف") : QStringLiteral("پخش ویس");
}

bool AttachmentTile::isPicture() const
{
    static const QStringList kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
    // Both the type the server gave and the name must say picture; a program never previews.
    return m_contentType.startsWith(QLatin1String("image/")) && !runsCode() &&
           kinds.contains(QFileInfo(MediaPlatformNative::name(m_fileName)).suffix().toLower());
}

QByteArray AttachmentTile::thumbnailOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Read without decoding the picture; a format that cannot tell its size gives an invalid one
    // and no preview. The product is taken in 64 bits because 60,000 by 60,000 would overflow an
    // int. 4000 by 3000 is 12 million and passes; 8000 by 6000 is 48 million and does not.
    const QSize size = reader.size();
    // The size a picture declares is asked first: one too large is never decoded.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPicturePixels)
        return {};
    // 4000 by 3000 becomes 240 by 180, and a small picture keeps its size. A strip of 10,000 by 10
    // would come out 240 by 0, so each side is raised to at least 1. As the limit is a square, it
    // also holds for a picture that is turned on reading.
    const QSize scaled =
        size.width() <= kThumbnailSide && size.height() <= kThumbnailSide
            ? size
            : size.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio).expandedTo({1, 1});
    reader.setScaledSize(scaled);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer out(&png);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG"))
        return {};
    return png;
}

void AttachmentTile::loadThumbnail()
{
    // Asked again as each property arrives: it goes once the row knows all it needs.
    if (m_thumbnailAsked || !isPicture() || !m_conversation || (!m_pending && m_downloadPath.isEmpty()))
        return;
    // Set before the fetch, which may still be waiting when the next property arrives. It is not
    // cleared after a failure, so a preview is tried once per tile.
    m_thumbnailAsked = true;
    fetchThumbnail();
}

QCoro::Task<bool> AttachmentTile::content(bool opening)
{
    if (m_cachedBytes)
        co_return true;
    if (!m_conversation)
        throw ChatFailure(ChatApi::badPathMessage);
    // A pending attachment is already here; a sent one comes from the server.
    if (m_pending) {
        m_cachedBytes = m_conversation->composer()->pendingBytes();
        co_return true;
    }
    // A file downloaded before is read from where it was kept, without the network; only an
    // attachment's own path may name it (never a learning file a message points at).
    const auto kept = ChatApi::isDownloadPath(m_downloadPath)
                          ? OfflineStore::keptFile(m_downloadPath, opening)
                          : std::nullopt;
    if (kept) {
        QFile file(*kept);
        if (file.size() <= ChatApi::attachmentLimit && file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            // readAll() gives no error of its own, so a short read is found by comparing lengths.
            if (bytes.size() == file.size()) {
                m_cachedBytes = std::move(bytes);
                co_return true;
            }
        }
        // Reached when the kept copy is too large, cannot be opened or was read short: it is
        // dropped, and the download below takes its place.
        OfflineStore::forgetFile(m_downloadPath);
    }
    QPointer<AttachmentTile> self(this);
    // Copied because the tile may be gone after the wait, while the bytes still have to be stored
    // under this path and name.
    const QString source = m_downloadPath;
    const QString name = m_fileName;
    const QString account = OfflineStore::accountFolder();
    QByteArray bytes = co_await m_conversation->downloadAttachment(source);
    // Kept for the account that fetched it, never for one that signed in meanwhile.
    if (!account.isEmpty() && account == OfflineStore::accountFolder())
        OfflineStore::keepBytes(source, name, bytes);
    // Tested after the bytes are kept, so a download that outlives its row is not lost.
    if (!self)
        co_return false;
    m_cachedBytes = std::move(bytes);
    co_return true;
}

QCoro::Task<> AttachmentTile::fetchThumbnail()
{
    QPointer<AttachmentTile> self(this);
    try {
        // False means that the tile has gone, so after a true answer the members can be used
        // without another test.
        if (!co_await content(false))
            co_return;
        const QByteArray png = thumbnailOf(*m_cachedBytes);
        if (png.isEmpty()) {
            qCInfo(lcChat) << "a picture attachment could not be read; it stays a file row";
            co_return;
        }
        m_thumbnail = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        Q_EMIT thumbnailChanged();
    } catch (const std::exception &failure) {
        // The preview is quiet: the row stays, and a tap on it tells what went wrong.
        if (self)
            qCInfo(lcChat).noquote() << "no preview:" << failureText(failure);
    }
}

void AttachmentTile::handleTap()
{
    if (m_busy)
        return;
    // The task is not awaited: a QCoro task starts at once and runs on without its handle, so
    // open() has to report failures itself.
    open();
}

QCoro::Task<> AttachmentTile::open()
{
    QPointer<AttachmentTile> self(this);
    m_busy = true;
    Q_EMIT changed();
    try {
        if (isVoice() && m_playing) {
            player().pause();
        } else if (isVoice() && m_prepared) {
            // A message played to its end starts over; one that was paused goes on from where it
            // stood.
            if (player().atEnd())
                player().seek(0);
            player().resume();
        } else {
            // Leaving here skips the reset of m_busy, which is right because the tile no longer
            // exists.
            if (!co_await content(true))
                co_return;
            if (isVoice()) {
                const QString copy = co_await MediaPlatformNative::playMedia(&player(), *m_cachedBytes,
                                                                             m_fileName, m_contentType);
                // The destructor ran before m_playedFile was set and could not remove this copy,
                // so it is removed here.
                if (!self) {
                    QFile::remove(copy);
                    co_return;
                }
                m_playedFile = copy;
                m_prepared = true;
                Q_EMIT playbackChanged();
            } else {
                const OpenedCopy opened = co_await MediaPlatformNative::openMedia(*m_cachedBytes, m_fileName);
                // A held copy is handed to m_held. If the tile went during the wait, no one here
                // would keep its path, so the file is deleted.
                if (opened.held) {
                    if (self)
                        m_held.hold(opened.path, m_fileName);
                    else
                        QFile::remove(opened.path);
                }
            }
        }
    } catch (const std::exception &failure) {
        // The failure is shown even when the tile has gone; the pointer passed is then null.
        ShowToastError::showError(failure, self.data());
    }
    // Also reached after a failure, so the next tap can try again. A voice that failed to start is
    // still not prepared, and that tap reuses any bytes already cached.
    if (self) {
        m_busy = false;
        Q_EMIT changed();
    }
}

} // namespace zefamo
