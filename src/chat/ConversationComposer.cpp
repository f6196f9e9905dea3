/*
 * Holds the typed text and at most one attachment, and sends one of them at a time. Picked,
 * dropped and pasted files all end in setPending(), while send() uploads the attachment if there
 * is one and otherwise sends the text. Changes to the sending, preparing or attachment state run
 * updateAvailability(), which derives the flags and the progress text the view reads. Once
 * keepDrafts() has named the conversation, text and attachment are also stored as its draft until
 * they have gone out.
 */
#include "ConversationComposer.h"
#include "persian/DateHelper.h"

#include "ChatApi.h"
#include "ChatConversationPage.h"
#include "ConversationDrafts.h"
#include "base/Assign.h"
#include "base/Failures.h"
#include "server/PortalReach.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoroTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <cmath>

namespace zefamo {

// The page is also the QObject parent, so the composer does not outlive the page it refers to.
ConversationComposer::ConversationComposer(ChatConversationPage &page) : QObject(&page), m_page(page)
{
    // Once the portal answers again the student may send what waits; nothing goes by itself.
    connect(&PortalReach::instance(), &PortalReach::returned, this, [this] { setUnsentNotice(QString()); });
}

void ConversationComposer::setUnsentNotice(const QString &notice)
{
    assignProperty(this, m_unsentNotice, notice, &ConversationComposer::unsentNoticeChanged);
}

void ConversationComposer::setText(const QString &text)
{
    // Equal text stops here, so it causes neither a draft write nor a signal.
    if (text == m_text)
        return;
    m_text = text;
    if (!m_draft.isEmpty())
        ConversationDrafts::saveText(m_draft, m_text);
    Q_EMIT textChanged();
}

// Text and attachment come back independently, and whatever the composer already holds wins over
// the draft. The members are set directly, not through setText() or setPending(), so what was just
// loaded is not written back to storage.
void ConversationComposer::keepDrafts(const QString &conversation)
{
    m_draft = conversation;
    ConversationDrafts::Draft draft = ConversationDrafts::load(conversation);
    if (!draft.text.isEmpty() && m_text.isEmpty()) {
        m_text = draft.text;
        Q_EMIT textChanged();
    }
    if (draft.bytes && !attachmentPending()) {
        m_pendingBytes = std::move(draft.bytes);
        m_pendingName = draft.name;
        ++m_pendingSerial;
        Q_EMIT pendingChanged();
        updateAvailability();
    }
}

void ConversationComposer::setSending(bool sending)
{
    assignProperty(this, m_sending, sending, &ConversationComposer::sendingChanged);
    updateAvailability();
}

void ConversationComposer::setUploadProgress(double progress)
{
    assignProperty(this, m_uploadProgress, progress, &ConversationComposer::uploadProgressChanged);
    updateAvailability();
}

void ConversationComposer::setPreparingFile(bool preparing)
{
    assignProperty(this, m_preparingFile, preparing, &ConversationComposer::preparingFileChanged);
    updateAvailability();
}

// The flags depend on several states at once, so they are recomputed together. With an attachment
// waiting and nothing running, enabled is false but sendEnabled is true: the text field is closed,
// while sending or removing the attachment stays open.
void ConversationComposer::updateAvailability()
{
    const ConversationRecorder &recorder = *m_page.recorder();
    const bool idle = !m_sending && !m_preparingFile && !recorder.busy();
    assignProperty(this, m_enabled, idle && !attachmentPending(), &ConversationComposer::enabledChanged);
    // Sending and picking a file wait while a recording runs (their buttons make way for its own).
    assignProperty(this, m_sendEnabled, idle && !recorder.recording(),
                   &ConversationComposer::sendEnabledChanged);
    assignProperty(this, m_progressShown, m_sending || m_preparingFile,
                   &ConversationComposer::progressShownChanged);
    // Preparing a file takes precedence over sending. A share of exactly 1.0 means all bytes are
    // sent but the upload call has not finished, so the text changes from a percentage to
    // registering the file.
    QString progress;
    if (m_preparingFile)
        progress = QStringLiteral("در حال آماده‌سازی فایل…");
    else if (!m_sending)
        progress.clear();
    else if (!attachmentPending())
        progress = QStringLiteral("در حال ارسال پیام…");
    else if (m_uploadProgress == 1.0)
        progress = QStringLiteral("در حال ثبت فایل…");
    else
        progress = QStringLiteral("در حال ارسال فایل ") + percentText(m_uploadProgress) + QStringLiteral("٪");
    assignProperty(this, m_progressText, progress, &ConversationComposer::progressTextChanged);
    // The recorder comes last, when the flags here are already settled.
    m_page.recorder()->updateAvailability();
}

// A share of 0.125 becomes 12.5 and rounds to 13. The unknown share of -1 is raised to 0, so no
// negative percentage is shown.
QString ConversationComposer::percentText(double progress)
{
    return DateHelper::persianDigits(QString::number(qint64(std::round(std::max(progress, 0.0) * 100))));
}

QString ConversationComposer::pendingContentType() const
{
    // Only this test minds the case: "a.WAV" falls through to the general type, while "a.JPG" is
    // lowered below and gives image/jpeg.
    if (m_pendingName.endsWith(QLatin1String(".wav")))
        return QStringLiteral("audio/wav");
    const QString suffix = QFileInfo(m_pendingName).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("gif") || suffix == QLatin1String("webp"))
        return QStringLiteral("image/") + suffix;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    return QStringLiteral("application/octet-stream");
}

QString ConversationComposer::hint() const
{
    return attachmentPending() ? QStringLiteral("پیوست آماده ارسال") : QStringLiteral("پیام…");
}

// The one list behind both the dialog's filter and the check on dropped files.
const QStringList &ConversationComposer::pickableExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("pdf"),  QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("txt"),
        QStringLiteral("csv"),  QStringLiteral("zip"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"),  QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp3"),
        QStringLiteral("m4a"),  QStringLiteral("wav"), QStringLiteral("ogg"),  QStringLiteral("webm"),
        QStringLiteral("mp4"),  QStringLiteral("aac")};
    return extensions;
}

QStringList ConversationComposer::fileFilters() const
{
    QStringList patterns;
    for (const QString &extension : pickableExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    return {QStringLiteral("فایل‌های قابل ارسال (") + patterns.join(u' ') + u')'};
}

// Replaces any attachment already waiting. The draft is saved from the members, since the
// arguments have been moved from by then.
void ConversationComposer::setPending(QByteArray bytes, QString name)
{
    m_pendingBytes = std::move(bytes);
    m_pendingName = std::move(name);
    if (!m_draft.isEmpty())
        ConversationDrafts::savePending(m_draft, *m_pendingBytes, m_pendingName);
    ++m_pendingSerial;
    Q_EMIT pendingChanged();
    updateAvailability();
}

void ConversationComposer::dropPending()
{
    m_pendingBytes.reset();
    m_pendingName.clear();
    if (!m_draft.isEmpty())
        ConversationDrafts::clearPending(m_draft);
    Q_EMIT pendingChanged();
    updateAvailability();
}

// The view's way to remove the attachment, refused while sendEnabled is false, for instance during
// an upload. send() calls dropPending() directly because it has closed that flag itself.
void ConversationComposer::clearPending()
{
    if (!sendEnabled())
        return;
    dropPending();
}

// An attachment goes alone: text typed beside it is not sent and stays in the field. Text that is
// blank after trimming is not sent either.
QCoro::Task<> ConversationComposer::send()
{
    const QString text = m_text.trimmed();
    if (!m_sendEnabled)
        co_return;
    if (!attachmentPending() && text.isEmpty())
        co_return;
    // The composer can be destroyed during each wait below, so self is tested after it before
    // members are used.
    QPointer<ConversationComposer> self(this);
    // What went out is no longer a draft, also when the conversation was left while it went.
    const QString draft = m_draft;
    // Reset before sending starts, so the progress does not begin with an old share.
    setUploadProgress(-1);
    setSending(true);
    try {
        if (!attachmentPending()) {
            co_await m_page.api().send(m_page.path(), text);
            // The stored draft is cleared through the local copy of its name, before self is
            // tested, so this also works once the composer is gone.
            if (!draft.isEmpty())
                ConversationDrafts::saveText(draft, QString());
            if (!self)
                co_return;
            setText(QString());
        } else {
            // The callback may run after the composer is gone, hence the guarded pointer. A total
            // of 0 or less counts as unknown and avoids a division by zero.
            auto progress = [self](qint64 sent, qint64 total) {
                if (self)
                    self->setUploadProgress(total > 0 ? double(sent) / double(total) : -1);
            };
            co_await m_page.api().upload(m_page.path(), *m_pendingBytes, m_pendingName, progress);
            if (!draft.isEmpty())
                ConversationDrafts::clearPending(draft);
            if (!self)
                co_return;
            dropPending();
        }
        if (self)
            setUnsentNotice(QString());
        // The composer stays in its sending state until the timeline has loaded, and only then is
        // the view asked to scroll to the end.
        co_await m_page.timeline()->load(true);
        if (!self)
            co_return;
        Q_EMIT m_page.timeline()->scrollToEndRequested();
    } catch (const std::exception &failure) {
        // What was typed or picked stays in the composer (and its draft); nothing is queued. Out of
        // reach, a notice above the composer says so until the portal answers again.
        if (self) {
            if (isUnreachable(failure))
                setUnsentNotice(unsentMessage);
            m_page.error(failure);
        }
    }
    // Success and failure both arrive here and reopen the composer. The early returns after a wait
    // skip this only because the composer no longer exists.
    if (self) {
        setSending(false);
        setUploadProgress(-1);
    }
}

// Preparing starts before the dialog opens, which keeps sending closed meanwhile. The view must
// therefore answer with filePicked() even when cancelled, as that answer ends the state.
void ConversationComposer::pickFile()
{
    if (!m_sendEnabled)
        return;
    setPreparingFile(true);
    Q_EMIT filePickerRequested();
}

void ConversationComposer::filePicked(const QString &file)
{
    if (!m_preparingFile)
        return;
    const QUrl url(file);
    takeFile(url.isLocalFile() ? url.toLocalFile() : file);
}

void ConversationComposer::filesDropped(const QList<QUrl> &urls)
{
    if (!m_sendEnabled || urls.isEmpty())
        return;
    const QUrl &first = urls.constFirst();
    if (!first.isLocalFile()) {
        m_page.error(ChatFailure(notSendableMessage));
        return;
    }
    // isFile() turns away folders, and the suffix is lowered so that "A.PDF" matches "pdf".
    const QFileInfo info(first.toLocalFile());
    if (!info.isFile() || !pickableExtensions().contains(info.suffix().toLower())) {
        m_page.error(ChatFailure(notSendableMessage));
        return;
    }
    // This is only a notice: the first file is still taken.
    if (urls.size() > 1)
        m_page.error(ChatFailure(oneFileMessage));
    setPreparingFile(true);
    takeFile(info.filePath());
}

// True means the paste was dealt with here, even if it ended in an error message or sending is
// closed, so the field does not paste as well. A web address is not a local file and falls through
// to the picture test.
bool ConversationComposer::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty() && urls.constFirst().isLocalFile()) {
            filesDropped(urls);
            return true;
        }
    }
    if (!data->hasImage())
        return false;
    if (!m_sendEnabled)
        return true;
    // A PNG the clipboard already holds goes as it is; a picture in another form is written as one,
    // unless it is so large that writing it would hold the window up (it could not be sent anyway).
    QByteArray png = data->data(QStringLiteral("image/png"));
    if (png.isEmpty()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // One factor is widened first so the product cannot overflow an int. A picture of 6000 by
        // 4000 is exactly 24,000,000 pixels and still passes.
        if (!image.isNull() && qint64(image.width()) * image.height() > kMaxPastedPixels) {
            m_page.error(ChatFailure(ChatApi::tooLargeMessage));
            return true;
        }
        QBuffer buffer(&png);
        // A failed write may leave part of a PNG behind, so the bytes are cleared and the empty
        // check below reports it.
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            png.clear();
    }
    if (png.isEmpty()) {
        m_page.error(ChatFailure(emptyFileMessage));
        return true;
    }
    if (png.size() > kMaxFileBytes) {
        m_page.error(ChatFailure(ChatApi::tooLargeMessage));
        return true;
    }
    // The ".png" ending matters: pendingContentType() derives image/png from it.
    setPending(std::move(png), QStringLiteral("clipboard-") +
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                   QStringLiteral(".png"));
    return true;
}

// The path is taken by value because the coroutine can outlast the caller's string. As long as the
// composer lives, each outcome reaches the end and closes the preparing state that the caller
// opened.
QCoro::Task<> ConversationComposer::takeFile(QString path)
{
    QPointer<ConversationComposer> self(this);
    try {
        if (!path.isEmpty()) {
            // The size on disk is asked first: a file far too large is never read.
            const QFileInfo info(path);
            // Exactly 20 MiB, 20,971,520 bytes, is still allowed. A missing file has size 0 and
            // passes, then is reported as empty or unreadable after the read.
            if (info.size() > kMaxFileBytes)
                throw ChatFailure(ChatApi::tooLargeMessage);
            QByteArray content = co_await readFile(path);
            if (!self)
                co_return;
            if (content.isEmpty())
                throw ChatFailure(emptyFileMessage);
            setPending(std::move(content), info.fileName());
        }
    } catch (const std::exception &failure) {
        if (self)
            m_page.error(failure);
    }
    if (self)
        setPreparingFile(false);
}

// Being static, it uses no composer members and can finish after the composer is gone. A file that
// cannot be opened or read gives an empty array, which takeFile() turns into the message for empty
// or unreadable files.
QCoro::Task<QByteArray> ConversationComposer::readFile(QString path)
{
    // Read a piece at a time, letting the window draw in between.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return QByteArray();
    QByteArray content;
    while (!file.atEnd()) {
        // Pieces are at most 1 MiB, so a 20 MiB file takes at least 20 rounds.
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            co_return QByteArray();
        content += piece;
        // Checked again on the bytes really read, since the file can grow after its size was
        // asked.
        if (content.size() > kMaxFileBytes)
            throw ChatFailure(ChatApi::tooLargeMessage);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return content;
}

} // namespace zefamo
