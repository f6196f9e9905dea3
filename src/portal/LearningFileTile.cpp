#include "LearningFileTile.h"

#include "chat/MediaPlatformNative.h"
#include "frame/ShowToastError.h"
#include "persian/DateHelper.h"
#include "server/Failures.h"
#include "server/HttpExchange.h"
#include "server/JsonText.h"
#include "server/Session.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>

namespace zefamo {

namespace {
std::chrono::milliseconds g_stallLimit = std::chrono::seconds(90);
} // namespace

void LearningFileTile::setStallLimit(std::chrono::milliseconds limit)
{
    g_stallLimit = limit;
}

LearningFileTile::LearningFileTile(QObject *parent) : QObject(parent)
{
    keepNoCookies(m_network);
}

LearningFileTile::~LearningFileTile()
{
    // The attempt under way ends silently: it sees the row gone once the transfer is cancelled.
    *m_alive = false;
    if (m_reply)
        m_reply->abort();
}

void LearningFileTile::setRecordJson(const QString &json)
{
    m_recordJson = json;
    const Json record = parseJson(json.toUtf8());
    m_title = jsonText(jsonMember(record, "title")).value_or(QStringLiteral("فایل آموزشی"));
    m_description = jsonTextOr(jsonMember(record, "description"));
    m_dateText = DateHelper::toPersianDateFromIso(jsonMember(record, "createDate"));
    m_file = jsonTextOr(jsonMember(record, "file"));
    m_fileName = jsonText(jsonMember(record, "fileName")).value_or(QStringLiteral("file"));
    Q_EMIT changed();
}

void LearningFileTile::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void LearningFileTile::open()
{
    if (m_busy)
        return;
    download();
}

QCoro::Task<> LearningFileTile::download()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_progress = -1;
    setBusy(true);
    try {
        if (!isAcceptedPath(m_file))
            throw PlainFailure(pathMessage);
        const auto token = co_await ChatSession::chatToken();
        if (!*alive)
            co_return;
        if (!token || token->isEmpty()) {
            co_await Session::expire();
        } else {
            QNetworkRequest request(QUrl(ChatSession::chatBaseUrl() + m_file));
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
            // A redirect is an answer like any other: the token never travels to another address.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setTransferTimeout(int(g_stallLimit.count()));
            QNetworkReply *reply = m_network.get(request);
            m_reply = reply;
            connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
                m_progress = total > 0 ? qreal(received) / qreal(total) : -1;
                Q_EMIT changed();
            });
            co_await reply;
            if (!*alive) {
                reply->deleteLater();
                co_return;
            }
            m_reply = nullptr;
            reply->deleteLater();
            if (isTransportFailure(*reply))
                throw PlainFailure(transferFailedMessage);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray body = reply->readAll();
            if (status == 401) {
                co_await Session::expireFor(*token);
            } else if (status != 200) {
                throw PlainFailure(refusalMessage(body));
            } else {
                co_await MediaPlatformNative::openMedia(body, m_fileName);
            }
        }
    } catch (const std::exception &e) {
        if (*alive)
            ShowToastError::showError(e, this);
    }
    if (!*alive)
        co_return;
    setBusy(false);
}

} // namespace zefamo
