#include "AttachmentTile.h"
#include "base/PersianNumber.h"
#include "persian/DateHelper.h"

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "base/FileSafety.h"
#include "base/MediaPlatformNative.h"
#include "frame/ShowToastError.h"

#include <QFile>
#include <cmath>

namespace zefamo {

AttachmentTile::~AttachmentTile()
{
    // The player goes first, then its copy of the file.
    if (m_player)
        m_player->disconnect(this);
    m_player.reset();
    if (m_playedFile)
        QFile::remove(*m_playedFile);
}

QString AttachmentTile::time(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return persianNumber(seconds / 60) + u':' + persianNumber((seconds % 60) / 10) +
           persianNumber(seconds % 10);
}

AudioPlayer &AttachmentTile::player()
{
    if (!m_player) {
        m_player = AudioPlayer::create(this);
        connect(m_player.get(), &AudioPlayer::playingChanged, this, [this](bool playing) {
            m_playing = playing;
            Q_EMIT playbackChanged();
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

void AttachmentTile::handleTap()
{
    if (m_busy)
        return;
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
            if (player().atEnd())
                player().seek(0);
            player().resume();
        } else {
            if (!m_cachedBytes) {
                if (!m_conversation)
                    throw ChatFailure(ChatApi::badPathMessage);
                // A pending attachment is already here; a sent one comes from the server.
                if (m_pending) {
                    m_cachedBytes = m_conversation->composer()->pendingBytes();
                } else {
                    QByteArray bytes = co_await m_conversation->downloadAttachment(m_downloadPath);
                    if (!self)
                        co_return;
                    m_cachedBytes = std::move(bytes);
                }
            }
            if (isVoice()) {
                const QString copy = co_await MediaPlatformNative::playMedia(&player(), *m_cachedBytes,
                                                                             m_fileName, m_contentType);
                if (!self) {
                    QFile::remove(copy);
                    co_return;
                }
                m_playedFile = copy;
                m_prepared = true;
                Q_EMIT playbackChanged();
            } else {
                const OpenedCopy opened = co_await MediaPlatformNative::openMedia(*m_cachedBytes, m_fileName);
                if (opened.held) {
                    if (self)
                        m_held.hold(opened.path, m_fileName);
                    else
                        QFile::remove(opened.path);
                }
            }
        }
    } catch (const std::exception &failure) {
        ShowToastError::showError(failure, self.data());
    }
    if (self) {
        m_busy = false;
        Q_EMIT changed();
    }
}

} // namespace zefamo
