/*
 * Binds the parts of one conversation to a single address and a single HTTP client. The inputs
 * choose the address, so they must be set before start(), which hands it to the composer, asks for
 * the first messages and sets up the repeated refresh. Members of a class take their own path: a
 * kept answer is shown first, then the fetched one replaces it, both through showMembers(). Work
 * that waits for the network holds a QPointer to the page and stops quietly when the page has
 * gone.
 */
#include "ChatConversationPage.h"

#include "ChatApi.h"
#include "MessageLinks.h"
#include "base/Assign.h"
#include "base/Clock.h"
#include "base/Failures.h"
#include "base/MediaPlatformNative.h"
#include "base/Navigator.h"
#include "frame/ShowToastError.h"
#include "server/OfflineStore.h"

#include <QUrl>

namespace zefamo {

ChatConversationPage::ChatConversationPage(QObject *parent) : QObject(parent) {}

// The client ends its requests on a later turn of the event loop. By then the QObject base is
// destroyed and the QPointers held by waiting coroutines are null.
ChatConversationPage::~ChatConversationPage()
{
    // Requests in flight are aborted; their results find the screen gone.
    if (m_api)
        m_api->dispose();
    m_recorder.dispose();
}

void ChatConversationPage::setClassId(qint64 id)
{
    if (id == m_classId)
        return;
    m_classId = id;
    // Senders are named in a class conversation only, so the message list must learn of the change
    // before the signal lets the screen read it.
    m_timeline.messages()->setShowsSenders(isClassConversation());
    Q_EMIT classIdChanged();
}

void ChatConversationPage::setRecipientType(const QString &type)
{
    assignProperty(this, m_recipientType, type, &ChatConversationPage::recipientTypeChanged);
}

void ChatConversationPage::setRecipientId(qint64 id)
{
    assignProperty(this, m_recipientId, id, &ChatConversationPage::recipientIdChanged);
}

void ChatConversationPage::setTitle(const QString &title)
{
    assignProperty(this, m_title, title, &ChatConversationPage::titleChanged);
}

QString ChatConversationPage::path() const
{
    // Class 12 gives /api/chat/classes/12/messages. With a class id of 0 or below the recipient
    // decides instead, and the recipient's values are not checked.
    return isClassConversation() ? classPath(m_classId) : directPath(m_recipientType, m_recipientId);
}

QString ChatConversationPage::classPath(qint64 classId)
{
    return QStringLiteral("/api/chat/classes/") + QString::number(classId) + QStringLiteral("/messages");
}

// A kind "a/b" with id 7 gives /api/chat/direct/a%2Fb/7/messages; unencoded, its slash would add a
// segment and address something else.
QString ChatConversationPage::directPath(const QString &recipientType, qint64 recipientId)
{
    // The kind comes from the server's list; encoded, it stays one segment of the path.
    return QStringLiteral("/api/chat/direct/") + QString::fromLatin1(QUrl::toPercentEncoding(recipientType)) +
           u'/' + QString::number(recipientId) + QStringLiteral("/messages");
}

// The QML side looks these up by key, and a key missing from the map reads as undefined there. The
// property is CONSTANT, so no text may depend on the state of the page.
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
        {QStringLiteral("pickTitle"), QStringLiteral("انتخاب فایل برای ارسال")},
        {QStringLiteral("linksTitle"), QStringLiteral("باز کردن پیوند")},
        {QStringLiteral("linksText"),
         QStringLiteral(
             "این نشانی در مرورگر باز می‌شود. نشانی کامل را پیش از باز کردن ببینید:")},
        {QStringLiteral("openLink"), QStringLiteral("باز کردن")},
        {QStringLiteral("linksHint"),
         QStringLiteral("پیوند دارد؛ با Enter باز می‌شود.")},
        {QStringLiteral("cancel"), QStringLiteral("انصراف")},
        {QStringLiteral("search"), QStringLiteral("جستجو در گفتگو")},
        {QStringLiteral("searchHint"), QStringLiteral("جستجو…")},
        {QStringLiteral("olderMatch"), QStringLiteral("مورد قدیمی‌تر")},
        {QStringLiteral("newerMatch"), QStringLiteral("مورد جدیدتر")},
        {QStringLiteral("searchOlder"),
         QStringLiteral("جستجو در پیام‌های قدیمی‌تر")},
        {QStringLiteral("closeSearch"), QStringLiteral("بستن جستجو")},
        {QStringLiteral("dropHere"), QStringLiteral("فایل را اینجا رها کنید")}};
}

ChatApi &ChatConversationPage::api()
{
    // Made at the first request and kept until the page is destroyed, so the one dispose() in the
    // destructor reaches the requests of all parts that use it.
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
    // A second call would load everything again and set up another refresh timer beside the first.
    if (m_started)
        return;
    m_started = true;
    m_composer.keepDrafts(path());
    m_timeline.load(false);
    // The task is not awaited: a QCoro task runs from the call onwards and goes on without its
    // handle. loadMembers() deals with its failures itself, and the timer below does not repeat
    // it.
    if (isClassConversation())
        loadMembers();
    m_refreshTimer = Clock::current().start(std::chrono::seconds(kRefreshSeconds), true, this,
                                            [this] { m_timeline.load(true); });
}

bool ChatConversationPage::openLink(const QString &address)
{
    // Strict parsing leaves a malformed address invalid instead of repairing it into another one.
    // A refused address gives false without a message; a browser that cannot be opened also shows
    // one.
    const QUrl url(address, QUrl::StrictMode);
    if (!MessageLinks::openable(url))
        return false;
    if (Launcher::current().open(url))
        return true;
    ShowToastError::showError(PlainFailure(QStringLiteral("مرورگری برای باز کردن این نشانی پیدا نشد.")),
                              this);
    return false;
}

void ChatConversationPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

QCoro::Task<> ChatConversationPage::loadMembers()
{
    QPointer<ChatConversationPage> self(this);
    const QString membersPath =
        QStringLiteral("/api/chat/classes/") + QString::number(m_classId) + QStringLiteral("/members");
    // The members as they were kept show until the answer comes.
    if (const auto kept = OfflineStore::answer(membersPath)) {
        // Guarded on its own: itemsOf() raises on a kept answer of another shape, and that must
        // not prevent the request below.
        try {
            showMembers(ChatApi::itemsOf(kept->value));
        } catch (const std::exception &) {
        }
    }
    try {
        // messages() serves for members too, since it gives the "items" array of whatever path it
        // is asked for.
        const Json items = co_await api().messages(membersPath);
        if (!self)
            co_return;
        showMembers(items);
    } catch (const std::exception &) {
        // Without members the sheet shows only its heading (or the members kept).
    }
}

void ChatConversationPage::showMembers(const Json &items)
{
    QVariantList rows;
    for (const Json &member : items) {
        rows.append(QVariantMap{{QStringLiteral("name"), jsonTextOr(jsonMember(member, "name"))},
                                {QStringLiteral("role"), jsonTextOr(jsonMember(member, "role"))}});
    }
    // The list is replaced before the signal, because the members model reads members() again
    // through it. An empty array empties the list.
    m_members = rows;
    Q_EMIT membersChanged();
}

QCoro::Task<QByteArray> ChatConversationPage::downloadAttachment(QString path)
{
    // The client's task is passed on unawaited, so a failure reaches the caller and is not shown
    // by error().
    return api().download(std::move(path));
}

} // namespace zefamo
