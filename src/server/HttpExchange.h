#pragma once

#include "base/Failures.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zefamo {

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // The "Retry-After" header as sent (empty when absent).
    QByteArray retryAfter;
};

// A request that never reached a complete answer: no connection, a time limit, a broken body.
class TransportFailure : public Failure
{
public:
    explicit TransportFailure(QString reason, QString kind = QStringLiteral("TransportError"))
        : reason(std::move(reason)), kind(std::move(kind))
    {
    }
    QString text() const override { return QStringLiteral("Exception: ") + reason; }
    // Whether the portal could not be reached: every kind but an answer larger than its limit,
    // which the portal did send.
    bool missedPortal() const { return kind != QLatin1String("BodyTooLarge"); }
    QString reason;
    // A stable name of the kind of failure, for log lines ("TimeoutError", "ConnectionRefusedError", …).
    QString kind;
};

struct HttpLimits
{
    // Time allowed until the request has been sent (connection made); zero for none.
    std::chrono::milliseconds connect{0};
    // Time allowed until the status and headers arrive; zero for none.
    std::chrono::milliseconds head{0};
    // Time allowed for the whole answer, body included; zero for none.
    std::chrono::milliseconds whole{0};
    // The largest body of a successful (2xx) answer held in memory; a larger one (declared in its
    // Content-Length or found while reading) ends the request with a TransportFailure of kind
    // "BodyTooLarge".
    qint64 maxBody = kJsonBodyLimit;
    // How much of the body of any other answer is kept: enough for its message. The rest is not
    // read (the connection is closed) and the status is handed back with what was kept.
    qint64 maxOtherBody = kMessageBodyLimit;
    // A body that keeps coming, but slower than kFloorBytes in each such window (a trickle never
    // silent long enough for a silence limit), is given up; zero for no floor.
    std::chrono::milliseconds floorWindow{0};
    // Time allowed from the response head to the end of its body; zero for none.
    std::chrono::milliseconds afterHead{0};
    static constexpr qint64 kFloorBytes = 1024;

    static constexpr qint64 kJsonBodyLimit = 16 * 1024 * 1024;
    static constexpr qint64 kMessageBodyLimit = 64 * 1024;
};

// Reports (bytes sent, bytes total) while a request body goes out.
using UploadProgress = std::function<void(qint64, qint64)>;

// One HTTP exchange on the user-interface event loop. Every status is handed back; only a failure
// to get a complete answer raises (TransportFailure).
QCoro::Task<HttpResponse> httpExchange(QNetworkRequest request, QByteArray verb,
                                       std::optional<QByteArray> body, HttpLimits limits,
                                       QNetworkAccessManager *manager = nullptr,
                                       UploadProgress uploadProgress = {});

// Whether a finished reply failed in its transport (connection, TLS, time limit, broken answer)
// rather than carrying an HTTP status.
bool isTransportFailure(const QNetworkReply &reply);

// The process-wide network access manager of the user-interface thread. It keeps no cookies.
QNetworkAccessManager &networkManager();

// Gives a network access manager a cookie jar that neither keeps nor sends cookies: nothing a
// server sets may outlive a session or travel with the next student's sign-in.
void keepNoCookies(QNetworkAccessManager &manager);

} // namespace zefamo
