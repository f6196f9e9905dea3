#include "AttachmentTile.h"

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "MediaPlatformNative.h"
#include "frame/ShowToastError.h"

namespace zefamo {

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
    return isVoice() ? QStringLiteral("پیام صوتی") : m_fileName;
}

QString AttachmentTile::subtitle() const
{
    const QString size = kilobytes(m_size) + QStringLiteral(" کیلوبایت");
    return m_pending ? QStringLiteral("آماده ارسال • ") + size : size;
}

QString AttachmentTile::actionName() const
{
    return isVoice() ? QStringLiteral("پخش ویس") : QStringLiteral("دریافت فایل");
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
        if (!m_cachedBytes) {
            if (!m_conversation)
                throw ChatFailure(ChatApi::badPathMessage);
            QByteArray bytes = co_await m_conversation->downloadAttachment(m_downloadPath);
            if (!self)
                co_return;
            m_cachedBytes = std::move(bytes);
        }
        const QString copy = co_await MediaPlatformNative::openMedia(*m_cachedBytes, m_fileName);
        Q_UNUSED(copy);
    } catch (const std::exception &failure) {
        ShowToastError::showError(failure, self.data());
    }
    if (self) {
        m_busy = false;
        Q_EMIT changed();
    }
}

} // namespace zefamo
