#include "ChatConversationPage.h"

#include "ChatApi.h"
#include "base/Clock.h"
#include "base/Navigator.h"
#include "base/Presence.h"
#include "frame/ShowToastError.h"

#include <QUrl>
#include <cmath>

namespace zefamo {

ChatConversationPage::ChatConversationPage(QObject *parent) : QObject(parent)
{
    watchApplication();
}

ChatConversationPage::~ChatConversationPage()
{
    // Requests in flight are aborted; their results find the screen gone.
    if (m_api)
        m_api->dispose();
    disposeRecorder();
}

void ChatConversationPage::setClassId(qint64 id)
{
    m_classId = id;
    m_messages.setShowsSenders(isClassConversation());
    Q_EMIT inputsChanged();
}

void ChatConversationPage::setRecipientType(const QString &type)
{
    m_recipientType = type;
    Q_EMIT inputsChanged();
}

void ChatConversationPage::setRecipientId(qint64 id)
{
    m_recipientId = id;
    Q_EMIT inputsChanged();
}

void ChatConversationPage::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT inputsChanged();
}

QString ChatConversationPage::path() const
{
    if (isClassConversation())
        return QStringLiteral("/api/chat/classes/") + QString::number(m_classId) +
               QStringLiteral("/messages");
    // The kind comes from the server's list; encoded, it stays one segment of the path.
    return QStringLiteral("/api/chat/direct/") +
           QString::fromLatin1(QUrl::toPercentEncoding(m_recipientType)) + u'/' +
           QString::number(m_recipientId) + QStringLiteral("/messages");
}

void ChatConversationPage::setComposerText(const QString &text)
{
    if (text == m_composerText)
        return;
    m_composerText = text;
    Q_EMIT composerTextChanged();
}

void ChatConversationPage::setDistanceToEnd(double distance)
{
    if (distance == m_distanceToEnd)
        return;
    m_distanceToEnd = distance;
    Q_EMIT distanceToEndChanged();
}

QString ChatConversationPage::percentText(double progress)
{
    return QString::number(qint64(std::round(std::max(progress, 0.0) * 100)));
}

QString ChatConversationPage::progressText() const
{
    if (m_preparingFile)
        return QStringLiteral("در حال آماده‌سازی فایل…");
    if (!m_sending)
        return {};
    if (!attachmentPending())
        return QStringLiteral("در حال ارسال پیام…");
    if (m_uploadProgress == 1.0)
        return QStringLiteral("در حال ثبت فایل…");
    return QStringLiteral("در حال ارسال فایل ") + percentText(m_uploadProgress) + QStringLiteral("٪");
}

QString ChatConversationPage::composerHint() const
{
    return attachmentPending() ? QStringLiteral("پیوست آماده ارسال") : QStringLiteral("پیام…");
}

QVariantMap ChatConversationPage::texts() const
{
    return {
        {QStringLiteral("members"), QStringLiteral("اعضای کلاس")},
        {QStringLiteral("refresh"), QStringLiteral("به‌روزرسانی گفتگو")},
        {QStringLiteral("older"), QStringLiteral("پیام‌های قدیمی‌تر")},
        {QStringLiteral("retry"), QStringLiteral("دریافت دوباره پیام‌ها")},
        {QStringLiteral("empty"), QStringLiteral("اولین پیام را ارسال کنید.")},
        {QStringLiteral("send"), QStringLiteral("ارسال")},
        {QStringLiteral("composer"), QStringLiteral("متن پیام")},
        {QStringLiteral("composerTip"),
         QStringLiteral(
             "با Enter سطر تازه می‌آید و با Ctrl+Enter پیام فرستاده می‌شود.")},
        {QStringLiteral("messages"), QStringLiteral("پیام‌ها")},
        {QStringLiteral("loading"), QStringLiteral("در حال دریافت پیام‌ها")},
        {QStringLiteral("copy"), QStringLiteral("کپی متن")},
        {QStringLiteral("mine"), QStringLiteral("پیام شما")},
        {QStringLiteral("attach"), QStringLiteral("پیوست فایل")},
        {QStringLiteral("record"), QStringLiteral("ضبط ویس")},
        {QStringLiteral("removeAttachment"), QStringLiteral("حذف پیوست")},
        {QStringLiteral("cancelRecording"), QStringLiteral("لغو ضبط")},
        {QStringLiteral("finishRecording"), QStringLiteral("پایان ضبط")},
        {QStringLiteral("microphoneSettings"), QStringLiteral("تنظیمات دسترسی میکروفن")},
        {QStringLiteral("pickTitle"), QStringLiteral("انتخاب فایل برای ارسال")}};
}

ChatApi &ChatConversationPage::api()
{
    if (!m_api)
        m_api = std::make_unique<ChatApi>();
    return *m_api;
}

void ChatConversationPage::error(const std::exception &failure)
{
    ShowToastError::showError(failure, this);
}

void ChatConversationPage::start()
{
    if (m_started)
        return;
    m_started = true;
    load(false);
    if (isClassConversation())
        loadMembers();
    m_refreshTimer =
        Clock::current().start(std::chrono::seconds(kRefreshSeconds), true, this, [this] { load(true); });
}

void ChatConversationPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

QCoro::Task<> ChatConversationPage::load(bool silent)
{
    if (m_refreshing)
        co_return;
    QPointer<ChatConversationPage> self(this);
    m_refreshing = true;
    Q_EMIT changed();
    try {
        const Json items = co_await api().messages(path());
        if (!self)
            co_return;
        const bool wasEmpty = m_messages.isEmpty();
        const bool nearEnd = wasEmpty || (m_distanceToEnd >= 0 && m_distanceToEnd < kNearEnd);
        bool pageChanged = int(items.size()) != m_messages.count();
        if (!pageChanged && !items.empty() && !m_messages.isEmpty()) {
            const auto lastFetched = ChatMessages::idOf(items.back());
            pageChanged = !lastFetched || *lastFetched != m_messages.lastId();
        }
        if (wasEmpty)
            m_hasOlder = int(items.size()) >= pageSize();
        m_messages.mergeNewest(items);
        m_initialLoading = false;
        m_loadFailedEmpty = false;
        m_loadFailed = false;
        Q_EMIT changed();
        if (pageChanged && nearEnd) {
            if (wasEmpty)
                Q_EMIT positionAtEndRequested();
            else
                Q_EMIT scrollToEndRequested();
        }
        if (isClassConversation()) {
            // Read marks only while the student can see the conversation.
            if (Presence::instance().onScreen()) {
                m_readMarkPending = false;
                co_await api().markRead(m_classId);
                if (!self)
                    co_return;
            } else {
                m_readMarkPending = true;
            }
        }
    } catch (const std::exception &failure) {
        if (self) {
            m_initialLoading = false;
            m_loadFailedEmpty = m_messages.isEmpty();
            m_loadFailed = true;
            Q_EMIT changed();
            if (!silent)
                error(failure);
        }
    }
    if (self) {
        m_refreshing = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> ChatConversationPage::loadMembers()
{
    QPointer<ChatConversationPage> self(this);
    const QString membersPath =
        QStringLiteral("/api/chat/classes/") + QString::number(m_classId) + QStringLiteral("/members");
    try {
        const Json items = co_await api().messages(membersPath);
        if (!self)
            co_return;
        QVariantList rows;
        for (const Json &member : items) {
            rows.append(QVariantMap{{QStringLiteral("name"), jsonTextOr(jsonMember(member, "name"))},
                                    {QStringLiteral("role"), jsonTextOr(jsonMember(member, "role"))}});
        }
        m_members = rows;
        Q_EMIT changed();
    } catch (const std::exception &) {
        // Without members the sheet shows only its heading.
    }
}

QCoro::Task<> ChatConversationPage::older()
{
    if (m_loadingOlder || m_messages.isEmpty())
        co_return;
    QPointer<ChatConversationPage> self(this);
    m_loadingOlder = true;
    Q_EMIT changed();
    try {
        const QString olderPath = path() + QStringLiteral("?beforeId=") +
                                  jsonTextOr(jsonMember(m_messages.rows().front().record, "messageId"));
        const Json items = co_await api().messages(olderPath);
        if (!self)
            co_return;
        // The rows go in above the ones in view, which the list keeps where they are.
        Q_EMIT aboutToMergeOlder();
        m_messages.mergeOlder(items);
        m_hasOlder = int(items.size()) >= pageSize();
        m_loadingOlder = false;
        Q_EMIT changed();
        Q_EMIT olderMerged();
    } catch (const std::exception &failure) {
        if (self)
            error(failure);
    }
    if (self) {
        m_loadingOlder = false;
        Q_EMIT changed();
    }
}

QCoro::Task<QByteArray> ChatConversationPage::downloadAttachment(QString path)
{
    return api().download(std::move(path));
}

void ChatConversationPage::setPending(QByteArray bytes, QString name)
{
    m_pendingBytes = std::move(bytes);
    m_pendingName = std::move(name);
    ++m_pendingSerial;
    Q_EMIT changed();
}

void ChatConversationPage::clearPending()
{
    if (!sendEnabled())
        return;
    m_pendingBytes.reset();
    m_pendingName.clear();
    Q_EMIT changed();
}

QCoro::Task<> ChatConversationPage::send()
{
    const QString text = m_composerText.trimmed();
    if (m_sending || m_preparingFile || m_recorderBusy || m_recording)
        co_return;
    if (!attachmentPending() && text.isEmpty())
        co_return;
    QPointer<ChatConversationPage> self(this);
    m_sending = true;
    m_uploadProgress = -1;
    Q_EMIT changed();
    try {
        if (!attachmentPending()) {
            co_await api().send(path(), text);
            if (!self)
                co_return;
            setComposerText(QString());
        } else {
            auto progress = [self](qint64 sent, qint64 total) {
                if (!self)
                    return;
                self->m_uploadProgress = total > 0 ? double(sent) / double(total) : -1;
                Q_EMIT self->changed();
            };
            co_await api().upload(path(), *m_pendingBytes, m_pendingName, progress);
            if (!self)
                co_return;
            m_pendingBytes.reset();
            m_pendingName.clear();
            Q_EMIT changed();
        }
        co_await load(true);
        if (!self)
            co_return;
        Q_EMIT scrollToEndRequested();
    } catch (const std::exception &failure) {
        if (self)
            error(failure);
    }
    if (self) {
        m_sending = false;
        m_uploadProgress = -1;
        Q_EMIT changed();
    }
}

} // namespace zefamo
