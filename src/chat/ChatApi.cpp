#include "ChatApi.h"

#include "base/FirstFrame.h"
#include "base/Logging.h"
#include "server/OfflineStore.h"
#include "server/PortalReach.h"
#include "server/Session.h"

#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>

namespace zefamo {

namespace {
ChatApi::Limits g_limits;

// A file name inside a quoted header parameter: quotes and line breaks are percent-encoded, as
// browsers do, so the name cannot end the parameter or the header.
QByteArray quotedName(const QString &fileName)
{
    QByteArray name = fileName.toUtf8();
    name.replace('%', "%25").replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return name;
}
} // namespace

struct ChatApi::Client
{
    // Deleted on a later turn: the last request to let go of it may still be inside a reply's signal.
    std::shared_ptr<QNetworkAccessManager> network{new QNetworkAccessManager(),
                                                   [](QNetworkAccessManager *m) { m->deleteLater(); }};
    bool disposed = false;
};

ChatApi::Limits ChatApi::limits()
{
    return g_limits;
}
void ChatApi::setLimits(Limits limits)
{
    g_limits = limits;
}

ChatApi::ChatApi() : m_client(std::make_shared<Client>())
{
    keepNoCookies(*m_client->network);
    m_client->network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ChatApi::~ChatApi()
{
    dispose();
}

void ChatApi::dispose()
{
    if (m_client->disposed)
        return;
    m_client->disposed = true;
    // Aborting finishes the replies at once, which would resume their callers inside the closing
    // screen; the abort waits for the next turn, when the screen is gone.
    QPointer<QNetworkAccessManager> network(m_client->network.get());
    QMetaObject::invokeMethod(
        network.data(),
        [network] {
            if (!network)
                return;
            const auto replies = network->findChildren<QNetworkReply *>();
            for (QNetworkReply *reply : replies)
                reply->abort();
        },
        Qt::QueuedConnection);
}

QByteArray ChatApi::multipartForm(const QByteArray &content, const QString &fileName, QByteArray *contentType)
{
    const QByteArray boundary = "zefamo-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QByteArray partType = mime.isValid() && !mime.isDefault()
                                    ? mime.name().toLatin1()
                                    : QByteArrayLiteral("application/octet-stream");
    QByteArray body;
    body.reserve(content.size() + 512);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + quotedName(fileName) + "\"\r\n";
    body += "Content-Type: " + partType + "\r\n\r\n";
    body += content;
    body += "\r\n--" + boundary + "--\r\n";
    *contentType = "multipart/form-data; boundary=" + boundary;
    return body;
}

QCoro::Task<ChatApi::Answer> ChatApi::call(QByteArray method, QString path, std::optional<QByteArray> body,
                                           QByteArray contentType, UploadProgress progress, bool bytes)
{
    // The client stays alive for this request even when its screen lets go of it.
    const std::shared_ptr<Client> client = m_client;
    // Kept for the account that asked, taken before the token (see ApiClient::send).
    const QString account = OfflineStore::accountFolder();
    const auto token = co_await ChatSession::chatToken();
    if (!token || token->isEmpty()) {
        co_await Session::expire();
        throw ChatFailure(sessionMessage);
    }

    QNetworkRequest request(QUrl(ChatSession::chatBaseUrl() + path));
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(int(std::max(g_limits.send, g_limits.receive).count()));
    HttpResponse response;
    try {
        // A request waits for the window's first frame here, where a screen closed meanwhile is
        // still seen below (the exchange itself would wait too, past that check).
        co_await FirstFrame::wait();
        if (client->disposed)
            throw TransportFailure(QStringLiteral("client closed"), QStringLiteral("OperationCanceledError"));
        // An upload or an attachment takes as long as its size needs (the silence limits stand);
        // every other request has a total limit too. An attachment is held up to the upload limit.
        const bool transfer = bytes || progress;
        HttpLimits limits{.connect = g_limits.connect,
                          .whole = transfer ? std::chrono::milliseconds(0) : g_limits.total};
        if (bytes)
            limits.maxBody = attachmentLimit;
        if (transfer)
            limits.floorWindow = g_limits.receive;
        // An upload takes as long as it takes to go out; its JSON answer then has the total limit.
        if (progress)
            limits.afterHead = g_limits.total;
        response =
            co_await httpExchange(request, method, body, limits, client->network.get(), std::move(progress));
    } catch (const TransportFailure &failure) {
        qCInfo(lcChat).noquote() << "Chat network failure:" << failure.kind << method << path;
        ChatFailure raised(networkMessage);
        // A closed client is the screen going, not the portal.
        if (failure.missedPortal() && !client->disposed) {
            PortalReach::instance().missed();
            raised.unreachable = true;
        }
        throw raised;
    }
    PortalReach::instance().reached();
    qCDebug(lcChat).noquote() << method << path << response.status;

    if (response.status == 401) {
        co_await Session::expireFor(*token);
        throw ChatFailure(sessionMessage);
    }
    Answer answer;
    try {
        answer.json = answerOf(response, bytes);
    } catch (const ChatFailure &failure) {
        if (failure.message == networkMessage)
            qCInfo(lcChat).noquote() << "Chat network failure: BadJsonAnswer" << method << path;
        throw;
    }
    if (bytes)
        answer.bytes = response.body;
    else if (method == "GET" && answer.json.is_object())
        OfflineStore::keepAnswer(path, answer.json, account);
    co_return answer;
}

QCoro::Task<Json> ChatApi::messages(QString path)
{
    const Answer answer = co_await call("GET", std::move(path), std::nullopt, {}, {}, false);
    co_return itemsOf(answer.json);
}

QCoro::Task<> ChatApi::send(QString path, QString text)
{
    const QByteArray body = QByteArray::fromStdString(Json{{"text", toStd(text)}}.dump());
    const Answer answer = co_await call("POST", std::move(path), body, "application/json", {}, false);
    Q_UNUSED(answer);
}

QCoro::Task<> ChatApi::upload(QString path, QByteArray content, QString fileName, UploadProgress progress)
{
    QByteArray type;
    const QByteArray form = multipartForm(content, fileName, &type);
    content.clear();
    const Answer answer =
        co_await call("POST", path + QStringLiteral("/attachment"), form, type, std::move(progress), false);
    Q_UNUSED(answer);
}

QCoro::Task<> ChatApi::markRead(qint64 classId)
{
    const QString path =
        QStringLiteral("/api/chat/classes/") + QString::number(classId) + QStringLiteral("/read");
    const Answer answer = co_await call("POST", path, QByteArray(), {}, {}, false);
    Q_UNUSED(answer);
}

QCoro::Task<QByteArray> ChatApi::download(QString path)
{
    if (!isDownloadPath(path))
        throw ChatFailure(badPathMessage);
    const Answer answer = co_await call("GET", std::move(path), std::nullopt, {}, {}, true);
    QByteArray copy(answer.bytes.constData(), answer.bytes.size());
    co_return copy;
}

} // namespace zefamo
