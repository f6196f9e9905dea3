/*
 * Sends the portal's JSON requests as coroutines and turns each answer into a JSON value or an
 * exception. Apart from login, the requests here go through send, which checks the session,
 * attaches the bearer token, runs the exchange, notes whether the portal was reached, ends a
 * refused session and keeps successful JSON reads for offline use. login goes to the exchange
 * directly, since it has no token yet. Time limits and the course change counter are shared by the
 * whole process, so separate client objects behave alike.
 */
#include "ApiClient.h"

#include "OfflineStore.h"
#include "PortalReach.h"
#include "Session.h"
#include "base/AppConfig.h"
#include "base/Failures.h"
#include "base/Logging.h"

#include <QUrl>

namespace zefamo {

namespace {

constexpr std::chrono::milliseconds kDefaultLimit{20'000};
// These limits are plain globals read when a request is about to start, so a change reaches later
// requests and leaves running ones as they are.
std::chrono::milliseconds g_headTimeout = kDefaultLimit;
std::chrono::milliseconds g_loginTimeout = kDefaultLimit;
// With the defaults, send gives up on a head after 20 s, on silence after 90 s and on the whole
// request after 120 s. The silence limit it sets is the larger of this and the head limit, so
// raising the head limit to 100 s also raises the silence limit to 100 s, and a slow head is not
// cut off early.
std::chrono::milliseconds g_stallLimit = std::chrono::seconds(90);
std::chrono::milliseconds g_totalLimit = std::chrono::seconds(120);

// The path is appended to the base address as it is, with no separator added, which is why the
// paths in this class begin with a slash.
QNetworkRequest jsonRequest(const QString &path)
{
    QNetworkRequest request(QUrl(AppConfig::apiBaseUrl() + path));
    request.setRawHeader("Content-Type", "application/json");
    return request;
}

} // namespace

std::chrono::milliseconds ApiClient::headTimeout()
{
    return g_headTimeout;
}
std::chrono::milliseconds ApiClient::loginTimeout()
{
    return g_loginTimeout;
}
std::chrono::milliseconds ApiClient::stallLimit()
{
    return g_stallLimit;
}
void ApiClient::setStallLimit(std::chrono::milliseconds limit)
{
    g_stallLimit = limit;
}
std::chrono::milliseconds ApiClient::totalLimit()
{
    return g_totalLimit;
}
void ApiClient::setTotalLimit(std::chrono::milliseconds limit)
{
    g_totalLimit = limit;
}

void ApiClient::setTimeouts(std::chrono::milliseconds head, std::chrono::milliseconds login)
{
    g_headTimeout = head;
    g_loginTimeout = login;
}

// The counter is created on the first call and then lives as long as the process, so listeners can
// stay connected to it while clients come and go.
ChangeCounter &ApiClient::courseChanges()
{
    static ChangeCounter counter;
    return counter;
}

// The arguments are taken by value because the coroutine is suspended several times and still
// reads them afterwards, when a caller's temporaries may be gone.
QCoro::Task<Json> ApiClient::send(QString verb, QString path, std::optional<Json> body)
{
    // The answer is kept for the account that asked, never for one that signed in meanwhile (taken
    // before the token, which the store may give only after a sign-out and another sign-in).
    const QString account = OfflineStore::accountFolder();
    const Session::Check check = co_await Session::check();
    if (check != Session::Check::Valid) {
        // No usable session here (none stored, or another portal's): the student signs in again.
        // An outdated one has already been ended by the check.
        if (check == Session::Check::Missing)
            co_await Session::expire();
        throw ApiException(sessionEndedMessage, 401);
    }
    const auto token = co_await Session::token();
    // A passed check does not guarantee a token after another wait, so an absent or empty one is
    // treated like a missing session.
    if (!token || token->isEmpty()) {
        co_await Session::expire();
        throw ApiException(sessionEndedMessage, 401);
    }

    QNetworkRequest request = jsonRequest(path);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    // The head has its own limit; after it, a body that stops coming is given up after a longer
    // silence, while a slow body that keeps moving is read to its end.
    request.setTransferTimeout(int(std::max(g_headTimeout, g_stallLimit).count()));
    // Left unset when there is no body, as for a GET, so the exchange sends none. Invalid UTF-8 in
    // a body is replaced while it is written out, where the strict default would throw.
    std::optional<QByteArray> payload;
    if (body)
        payload = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));

    HttpResponse response;
    try {
        response = co_await httpExchange(request, verb.toLatin1(), payload,
                                         HttpLimits{.head = g_headTimeout, .whole = g_totalLimit});
    } catch (const TransportFailure &failure) {
        qCDebug(lcApi).noquote() << "API" << verb << path << "network failure:" << failure.reason;
        // Status 0 marks a failure without a usable HTTP answer, so it cannot be confused with a
        // server's refusal.
        ApiException raised(connectionMessage, 0);
        if (failure.missedPortal()) {
            PortalReach::instance().missed();
            raised.unreachable = true;
        }
        throw raised;
    }
    // Any HTTP status counts as reaching the portal, a 401 or 500 included.
    PortalReach::instance().reached();

    const int status = response.status;
    const QString errorText = status < 400 ? QString() : serverMessage(response);
    if (errorText.isEmpty())
        qCDebug(lcApi).noquote() << "API" << verb << path << QStringLiteral("status=%1").arg(status);
    else
        qCDebug(lcApi).noquote() << "API" << verb << path << QStringLiteral("status=%1").arg(status)
                                 << QStringLiteral("error=") + errorText;

    // This must come before answerOf, which throws on a 401. It passes the token this request
    // carried, because the stored one may have changed during the exchange.
    if (status == 401)
        co_await Session::expireFor(*token);
    // Throws for every status outside 2xx, so a failed read never replaces a kept answer.
    Json answer = answerOf(response);
    // Only a JSON object is the page's answer (a sign-in page of a network on the way is not).
    if (verb == QLatin1String("GET") && answer.is_object() && response.contentType.contains("json"))
        OfflineStore::keepAnswer(path, answer, account);
    co_return answer;
}

QCoro::Task<Json> ApiClient::get(QString path)
{
    const QString verb = QStringLiteral("GET");
    Json answer = co_await send(verb, std::move(path));
    co_return answer;
}

QCoro::Task<Json> ApiClient::login(QString userName, QString password)
{
    const Json body{{"userName", toStd(userName)}, {"password", toStd(password)}};
    HttpResponse response;
    try {
        const QNetworkRequest request = jsonRequest(QStringLiteral("/api/auth/login"));
        const QByteArray payload = QByteArray::fromStdString(body.dump());
        response = co_await httpExchange(request, QByteArrayLiteral("POST"), payload,
                                         HttpLimits{.whole = g_loginTimeout});
    } catch (const TransportFailure &failure) {
        qCDebug(lcApi).noquote() << "API login network failure:" << failure.reason;
        throw ApiException(connectionMessage, 0);
    }
    // decodeMap rather than answerOf: a 401 here shows the server's own message, without the text
    // about an ended session.
    co_return decodeMap(response);
}

QString ApiClient::dashboardPath()
{
    return QStringLiteral("/api/portal/dashboard");
}

QString ApiClient::coursesPath()
{
    return QStringLiteral("/api/portal/courses");
}

QString ApiClient::courseDetailsPath(qint64 courseId)
{
    return QStringLiteral("/api/portal/courses/") + QString::number(courseId);
}

// The flag is always spelled out, so current and past classes have two different paths and their
// kept answers stay apart.
QString ApiClient::classesPath(bool history)
{
    return QStringLiteral("/api/portal/classes?history=") +
           (history ? QStringLiteral("true") : QStringLiteral("false"));
}

QString ApiClient::classFilesPath(qint64 classId)
{
    return QStringLiteral("/api/portal/classes/") + QString::number(classId) + QStringLiteral("/files");
}

QString ApiClient::attendancePath()
{
    return QStringLiteral("/api/attendance/me");
}

QString ApiClient::notificationsPath()
{
    return QStringLiteral("/api/notifications");
}

QString ApiClient::conversationsPath()
{
    return QStringLiteral("/api/chat/classes");
}

QCoro::Task<Json> ApiClient::dashboard()
{
    const QString path = dashboardPath();
    Json answer = co_await get(path);
    co_return answer;
}

// send has already kept the whole answer object by the time the list is taken out, so a reader of
// the kept copy has to unwrap "items" as well.
QCoro::Task<Json> ApiClient::courses()
{
    const QString path = coursesPath();
    const Json answer = co_await get(path);
    co_return itemsOf(answer);
}

QCoro::Task<Json> ApiClient::courseDetails(qint64 courseId)
{
    const QString path = courseDetailsPath(courseId);
    Json answer = co_await get(path);
    co_return answer;
}

QCoro::Task<> ApiClient::selectCourse(qint64 courseId)
{
    const QString verb = QStringLiteral("POST");
    const QString path = QStringLiteral("/api/portal/courses/select");
    Json body{{"instituteBranchCourseId", courseId}};
    co_await send(verb, path, std::move(body));
    // Reached only when send returns; a refused or failed request throws past it and listeners
    // hear nothing.
    courseChanges().increment();
}

QCoro::Task<> ApiClient::unselectCourse(qint64 courseId)
{
    const QString verb = QStringLiteral("DELETE");
    const QString path =
        QStringLiteral("/api/portal/courses/") + QString::number(courseId) + QStringLiteral("/select");
    co_await send(verb, path);
    courseChanges().increment();
}

QCoro::Task<Json> ApiClient::classes(bool history)
{
    const QString path = classesPath(history);
    const Json answer = co_await get(path);
    co_return itemsOf(answer);
}

QCoro::Task<Json> ApiClient::classFiles(qint64 classId)
{
    const QString path = classFilesPath(classId);
    const Json answer = co_await get(path);
    co_return itemsOf(answer);
}

QCoro::Task<Json> ApiClient::attendance()
{
    const QString path = attendancePath();
    const Json answer = co_await get(path);
    co_return itemsOf(answer);
}

// Returns the whole answer object, not just its "items" list as conversations does.
QCoro::Task<Json> ApiClient::notifications()
{
    const QString path = notificationsPath();
    Json answer = co_await get(path);
    co_return answer;
}

QCoro::Task<> ApiClient::markNotificationRead(qint64 notificationId)
{
    const QString verb = QStringLiteral("POST");
    const QString path =
        QStringLiteral("/api/notifications/") + QString::number(notificationId) + QStringLiteral("/read");
    co_await send(verb, path);
}

QCoro::Task<Json> ApiClient::conversations()
{
    const QString path = conversationsPath();
    const Json answer = co_await get(path);
    co_return itemsOf(answer);
}

QCoro::Task<Json> ApiClient::changePassword(QString currentPassword, QString newPassword)
{
    const QString verb = QStringLiteral("POST");
    const QString path = QStringLiteral("/api/auth/change-password");
    // Both passwords go in the body because send writes the path to the debug log.
    Json body{{"currentPassword", toStd(currentPassword)}, {"newPassword", toStd(newPassword)}};
    Json answer = co_await send(verb, path, std::move(body));
    co_return answer;
}

} // namespace zefamo
