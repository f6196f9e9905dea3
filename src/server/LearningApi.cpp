#include "LearningApi.h"

#include "HttpExchange.h"
#include "OfflineStore.h"
#include "PortalReach.h"
#include "Session.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <memory>

namespace zefamo {

namespace {
LearningApi::Limits g_limits;
} // namespace

LearningApi::Limits LearningApi::limits()
{
    return g_limits;
}
void LearningApi::setLimits(Limits limits)
{
    g_limits = limits;
}

QCoro::Task<Json> LearningApi::request(QObject *screenObject, QString path)
{
    QPointer<QObject> screen(screenObject);
    // Kept for the account that asked, taken before the token (see ApiClient::send).
    const QString account = OfflineStore::accountFolder();
    const auto token = co_await ChatSession::chatToken();
    if (!token || token->isEmpty()) {
        if (screen)
            co_await Session::expire();
        throw LearningFailure(sessionEndedMessage);
    }

    // A client of its own for this request, closed on a later turn once the request has ended: it
    // may end inside one of its reply's own signals (an answer over its limit is aborted as it
    // arrives), and closing the client deletes its reply, which Qt still uses on the way out.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> client(
        new QNetworkAccessManager, [](QNetworkAccessManager *m) { m->deleteLater(); });
    keepNoCookies(*client);
    QNetworkRequest request(QUrl(ChatSession::chatBaseUrl() + path));
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setTransferTimeout(int(g_limits.receive.count()));
    HttpResponse response;
    try {
        response = co_await httpExchange(request, "GET", std::nullopt,
                                         HttpLimits{.connect = g_limits.connect, .whole = g_limits.total},
                                         client.get());
    } catch (const TransportFailure &failure) {
        LearningFailure raised(connectionMessage);
        if (failure.missedPortal()) {
            PortalReach::instance().missed();
            raised.unreachable = true;
        }
        throw raised;
    }
    PortalReach::instance().reached();

    if (response.status == 401) {
        if (screen)
            co_await Session::expireFor(*token);
        throw LearningFailure(sessionEndedMessage);
    }
    Json answer = answerOf(response);
    if (answer.is_object() && response.contentType.contains("json"))
        OfflineStore::keepAnswer(path, answer, account);
    co_return answer;
}

QString LearningApi::schedulePath(qint64 classId)
{
    return QStringLiteral("/api/learning/classes/") + QString::number(classId) + QStringLiteral("/sessions");
}

QString LearningApi::sessionDetailPath(qint64 classId, const QString &dateKey)
{
    // Class 42 with key "k1" gives "/api/learning/classes/42/sessions/k1"; a key containing a
    // slash would not match the paths the offline store keeps.
    return schedulePath(classId) + u'/' + dateKey;
}

QCoro::Task<Json> LearningApi::schedule(QObject *screen, qint64 classId)
{
    const QString path = schedulePath(classId);
    Json answer = co_await request(screen, path);
    co_return answer;
}

QCoro::Task<Json> LearningApi::sessionDetail(QObject *screen, qint64 classId, QString dateKey)
{
    const QString path = sessionDetailPath(classId, dateKey);
    Json answer = co_await request(screen, path);
    co_return answer;
}

} // namespace zefamo
