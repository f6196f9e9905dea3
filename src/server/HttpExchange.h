#pragma once

#include "Failures.h"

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
};

// Reports (bytes sent, bytes total) while a request body goes out.
using UploadProgress = std::function<void(qint64, qint64)>;

// One HTTP exchange on the user-interface event loop. Every status is handed back; only a failure
// to get a complete answer raises (TransportFailure).
QCoro::Task<HttpResponse> httpExchange(QNetworkRequest request, QByteArray verb, std::optional<QByteArray> body,
                                       HttpLimits limits, QNetworkAccessManager *manager = nullptr,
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
