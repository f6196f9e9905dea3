#include "HttpExchange.h"

#include "base/FirstFrame.h"

#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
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
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

} // namespace

bool isTransportFailure(const QNetworkReply &reply)
{
    return isTransportError(reply.error()) ||
           !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

QCoro::Task<HttpResponse> httpExchange(QNetworkRequest request, QByteArray verb,
                                       std::optional<QByteArray> body, HttpLimits limits,
                                       QNetworkAccessManager *manager, UploadProgress uploadProgress)
{
    // Nothing is sent before the window has shown its first frame: the first request loads the
    // TLS library and starts the network's threads, which would hold that frame back.
    co_await FirstFrame::wait();
    QNetworkAccessManager &nam = manager ? *manager : networkManager();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        body ? nam.sendCustomRequest(request, verb, *body) : nam.sendCustomRequest(request, verb),
        [](QNetworkReply *r) { r->deleteLater(); });

    // The reply is deleted on a later turn than the one this exchange ends on, and the network
    // thread may still deliver a head, a body or upload progress to it until then (an abort ends
    // the exchange while such signals are queued). Every slot that reads this frame or the caller's
    // callback hangs on this object, so that they all go with the frame.
    QObject frame;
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
        QObject::connect(raw, &QNetworkReply::uploadProgress, &connectTimer,
                         [&connectTimer](qint64 sent, qint64) {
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
        QObject::connect(raw, &QNetworkReply::uploadProgress, &frame, uploadProgress);

    // The body is taken as it arrives, so that no more than its limit is ever held: the limit of a
    // successful answer, or the part of any other answer that its message needs.
    QByteArray received;
    bool tooLarge = false;
    bool cut = false;
    const auto limitFor = [raw, &limits]() -> qint64 {
        const int code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return code >= 200 && code <= 299 ? limits.maxBody : limits.maxOtherBody;
    };
    const auto take = [raw, &received, &tooLarge, &cut, &limitFor] {
        if (tooLarge || cut)
            return;
        const qint64 limit = limitFor();
        const qint64 room = limit - received.size();
        if (raw->bytesAvailable() > room) {
            const int code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (code >= 200 && code <= 299) {
                tooLarge = true;
            } else {
                received += raw->read(std::max<qint64>(0, room));
                cut = true;
            }
            raw->abort();
            return;
        }
        received += raw->readAll();
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &frame, [raw, &tooLarge, &cut, &limitFor] {
        if (!raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || tooLarge || cut)
            return;
        // A declared length over the limit is refused before a byte of the body is read.
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        const int code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (length.isValid() && length.toLongLong() > limitFor() && code >= 200 && code <= 299) {
            tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, &frame, take);

    // The floor is measured from the head on: an upload before it is not the answer's doing. An
    // abort resumes this coroutine at once, and it may end before abort() returns: nothing of its
    // frame is touched after an abort.
    QTimer floorTimer;
    if (limits.floorWindow.count() > 0) {
        auto atLastLook = std::make_shared<qint64>(0);
        QObject::connect(&floorTimer, &QTimer::timeout, raw, [raw, &received, atLastLook, &limitReason] {
            const qint64 now = received.size();
            const bool slow = now - *atLastLook < HttpLimits::kFloorBytes;
            *atLastLook = now;
            if (slow) {
                limitReason = QStringLiteral("the answer came slower than the least allowed rate");
                raw->abort();
            }
        });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &floorTimer, [raw, &floorTimer, &limits] {
            if (!floorTimer.isActive() && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                floorTimer.start(limits.floorWindow);
        });
    }
    // The answer's body, from its head on, has its own time limit (an upload's answer).
    QTimer bodyTimer;
    if (limits.afterHead.count() > 0) {
        bodyTimer.setSingleShot(true);
        QObject::connect(&bodyTimer, &QTimer::timeout, raw, [raw, &limitReason] {
            limitReason = QStringLiteral("no complete answer within the time limit after its head");
            raw->abort();
        });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &bodyTimer, [raw, &bodyTimer, &limits] {
            if (!bodyTimer.isActive() && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                bodyTimer.start(limits.afterHead);
        });
    }
    // Qt would otherwise read ahead without bound between two turns of the loop.
    raw->setReadBufferSize(256 * 1024);

    if (!raw->isFinished())
        co_await raw;
    connectTimer.stop();
    headTimer.stop();
    wholeTimer.stop();
    floorTimer.stop();
    bodyTimer.stop();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge)
        throw TransportFailure(QStringLiteral("answer larger than its limit"),
                               QStringLiteral("BodyTooLarge"));
    if (!limitReason.isEmpty())
        throw TransportFailure(limitReason, QStringLiteral("TimeoutError"));
    if (cut && status.isValid()) {
        HttpResponse response;
        response.status = status.toInt();
        response.body = received;
        response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        response.retryAfter = raw->rawHeader("Retry-After");
        co_return response;
    }
    if (isTransportFailure(*raw)) {
        const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
        const char *name = errors.valueToKey(raw->error());
        throw TransportFailure(raw->errorString(),
                               name ? QString::fromLatin1(name) : QStringLiteral("TransportError"));
    }

    HttpResponse response;
    response.status = status.toInt();
    take();
    if (tooLarge)
        throw TransportFailure(QStringLiteral("answer larger than its limit"),
                               QStringLiteral("BodyTooLarge"));
    response.body = std::move(received);
    response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.retryAfter = raw->rawHeader("Retry-After");
    co_return response;
}

} // namespace zefamo
