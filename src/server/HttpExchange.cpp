#include "HttpExchange.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QMetaEnum>
#include <QTimer>
#include <memory>

namespace zefamo {

namespace {

class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

void keepNoCookies(QNetworkAccessManager &manager)
{
    manager.setCookieJar(new NoCookieJar(&manager));
}

QNetworkAccessManager &networkManager()
{
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager();
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        keepNoCookies(*m);
        return m;
    }();
    return *manager;
}

namespace {

bool isTransportError(QNetworkReply::NetworkError error)
{
    // Codes below 200 are connection, TLS and proxy failures; the protocol codes 301 and 399 mean the
    // answer itself could not be read. The other codes only mirror an HTTP status.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

} // namespace

bool isTransportFailure(const QNetworkReply &reply)
{
    return isTransportError(reply.error()) || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

QCoro::Task<HttpResponse> httpExchange(QNetworkRequest request, QByteArray verb, std::optional<QByteArray> body,
                                       HttpLimits limits, QNetworkAccessManager *manager,
                                       UploadProgress uploadProgress)
{
    QNetworkAccessManager &nam = manager ? *manager : networkManager();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        body ? nam.sendCustomRequest(request, verb, *body) : nam.sendCustomRequest(request, verb),
        [](QNetworkReply *r) { r->deleteLater(); });

    QString limitReason;
    QTimer connectTimer;
    QTimer headTimer;
    QTimer wholeTimer;
    QNetworkReply *raw = reply.get();
    if (limits.connect.count() > 0) {
        connectTimer.setSingleShot(true);
        QObject::connect(&connectTimer, &QTimer::timeout, raw, [raw, &limitReason] {
            limitReason = QStringLiteral("no connection within the time limit");
            raw->abort();
        });
        QObject::connect(raw, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
        // A body that has started to go out means the connection stands, however long the rest takes.
        QObject::connect(raw, &QNetworkReply::uploadProgress, &connectTimer, [&connectTimer](qint64 sent, qint64) {
            if (sent > 0)
                connectTimer.stop();
        });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
        connectTimer.start(limits.connect);
    }
    if (limits.head.count() > 0) {
        headTimer.setSingleShot(true);
        QObject::connect(&headTimer, &QTimer::timeout, raw, [raw, &limitReason] {
            limitReason = QStringLiteral("no response head within the time limit");
            raw->abort();
        });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &headTimer, [raw, &headTimer] {
            if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                headTimer.stop();
        });
        headTimer.start(limits.head);
    }
    if (limits.whole.count() > 0) {
        wholeTimer.setSingleShot(true);
        QObject::connect(&wholeTimer, &QTimer::timeout, raw, [raw, &limitReason] {
            limitReason = QStringLiteral("no complete answer within the time limit");
            raw->abort();
        });
        wholeTimer.start(limits.whole);
    }

    if (uploadProgress)
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, uploadProgress);

    if (!raw->isFinished())
        co_await raw;
    connectTimer.stop();
    headTimer.stop();
    wholeTimer.stop();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!limitReason.isEmpty())
        throw TransportFailure(limitReason, QStringLiteral("TimeoutError"));
    if (isTransportFailure(*raw)) {
        const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
        const char *name = errors.valueToKey(raw->error());
        throw TransportFailure(raw->errorString(), name ? QString::fromLatin1(name) : QStringLiteral("TransportError"));
    }

    HttpResponse response;
    response.status = status.toInt();
    response.body = raw->readAll();
    response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.retryAfter = raw->rawHeader("Retry-After");
    co_return response;
}

} // namespace zefamo
