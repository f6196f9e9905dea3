/*
 * Takes loopback connections, cuts the incoming bytes into requests, stores them and writes back
 * what a route or the handler chose, or a 404. A Connection travels with its socket through
 * reading and answering, and the socket's destruction frees it. Everything runs on the event loop
 * of the server's thread, so nothing is locked, and delayed work hangs on timers that do nothing
 * once the socket is gone.
 */
#include "RecordingServer.h"

#include <sys/socket.h>

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <memory>

struct RecordingServer::Connection
{
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    // Counts the requests read; an idle close checks that none came since it was planned.
    quint64 requestsRead = 0;
};

RecordingServer::RecordingServer(QObject *parent) : QTcpServer(parent) {}

RecordingServer::~RecordingServer()
{
    // Deleted here and not left to QObject's child clean-up: that drops this object's signal
    // connections first, and the destroyed handler that frees the Connection would not run.
    // Sockets already gone read as null.
    for (const auto &s : m_sockets) {
        if (s)
            delete s.data();
    }
}

bool RecordingServer::start(bool tls)
{
    m_tls = tls;
    return listen(QHostAddress::LocalHost, 0);
}

void RecordingServer::stopServing()
{
    // Read before close(), after which serverPort() gives 0 and serveAgain() would listen on
    // another port. close() ends listening alone, so the accepted sockets are aborted one by one.
    m_port = serverPort();
    close();
    for (const auto &s : m_sockets) {
        if (auto *socket = qobject_cast<QAbstractSocket *>(s.data()))
            socket->abort();
    }
}

bool RecordingServer::serveAgain()
{
    return listen(QHostAddress::LocalHost, m_port);
}

QString RecordingServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(serverPort());
}

void RecordingServer::route(const QByteArray &method, const QByteArray &path, Reply reply)
{
    // The key is method, space and path, such as GET /items; a second route for the same pair
    // replaces the first.
    m_routes.insert(method + ' ' + path, std::move(reply));
}

static QByteArray readData(const char *name)
{
    QFile f(QStringLiteral(ZEFAMO_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", name);
    return f.readAll();
}

QSslCertificate RecordingServer::testCertificate()
{
    return QSslCertificate(readData("loopback-cert.pem"), QSsl::Pem);
}

QSslKey RecordingServer::testKey()
{
    return QSslKey(readData("loopback-key.pem"), QSsl::Rsa, QSsl::Pem);
}

void RecordingServer::trustTestCertificate()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(testCertificate());
    QSslConfiguration::setDefaultConfiguration(config);
}

void RecordingServer::incomingConnection(qintptr descriptor)
{
    auto *c = new Connection;
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        ssl->setSocketDescriptor(descriptor);
        ssl->setLocalCertificate(testCertificate());
        ssl->setPrivateKey(testKey());
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->startServerEncryption();
        c->socket = ssl;
    } else {
        c->socket = new QTcpSocket(this);
        c->socket->setSocketDescriptor(descriptor);
    }
    m_sockets.append(c->socket);
    connect(c->socket, &QTcpSocket::readyRead, this, [this, c] { onReadable(c); });
    // Deferred deletion matters: a reset inside answer() emits disconnected while onReadable()
    // still loops over c. With deleteLater the socket, and c with it, lasts until control is back
    // in the event loop.
    connect(c->socket, &QTcpSocket::disconnected, c->socket, &QObject::deleteLater);
    connect(c->socket, &QObject::destroyed, this, [c] { delete c; });
}

void RecordingServer::onReadable(Connection *c)
{
    c->buffer += c->socket->readAll();
    // TCP keeps no message bounds, so one read may hold half a request or several. With the head
    // ending at 60 and Content-Length 5, the request takes 60 + 4 + 5 = 69 bytes; with fewer, the
    // buffer is kept and parsed again from its start on the next read.
    for (;;) {
        const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (c->buffer.size() < headEnd + 4 + length)
            return;
        request.body = c->buffer.mid(headEnd + 4, length);
        c->buffer.remove(0, headEnd + 4 + length);
        ++c->requestsRead;
        m_requests.append(request);
        answer(c, request);
    }
}

void RecordingServer::answer(Connection *c, const Request &request)
{
    Reply reply;
    // /items?page=2 is looked up as /items, while the handler and the record keep the query. A
    // route wins over the handler.
    const QByteArray bare =
        request.path.left(request.path.indexOf('?') < 0 ? request.path.size() : request.path.indexOf('?'));
    if (m_routes.contains(request.method + ' ' + bare))
        reply = m_routes.value(request.method + ' ' + bare);
    else if (m_handler)
        reply = m_handler(request);
    else
        reply = Reply::json(404, R"({"message":"no route"})");
    if (reply.silent)
        return;

    QByteArray bytes;
    if (!reply.raw.isEmpty()) {
        bytes = reply.raw;
    } else {
        bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        bytes += "Content-Type: " + reply.contentType + "\r\n";
        bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        bytes += reply.headers;
        bytes += "Connection: keep-alive\r\n\r\n";
        bytes += reply.body;
    }
    QPointer<QTcpSocket> socket = c->socket;
    const bool closeAfter = !reply.raw.isEmpty() && !reply.keepOpen;
    // The delay is added so that idleness counts from the answer: 50 ms idle after a 200 ms delay
    // fires at 250 ms. A newer request or a partly read one cancels the close; the socket is
    // tested first because c dies with it.
    if (m_closeIdleAfterMs > 0 && reply.raw.isEmpty()) {
        const quint64 seen = c->requestsRead;
        const int idle = m_closeIdleAfterMs + reply.delayMs;
        QTimer::singleShot(idle, this, [this, socket, c, seen] {
            if (!socket || c->requestsRead != seen || !c->buffer.isEmpty())
                return;
            ++m_idleClosed;
            socket->disconnectFromHost();
        });
    }
    const bool reset = !reply.raw.isEmpty() && reply.reset;
    const QByteArray rest = reply.rest;
    const int restDelay = reply.restDelayMs;
    const bool trickle = reply.trickle;
    auto write = [this, socket, bytes, closeAfter, reset, rest, restDelay, trickle] {
        if (!socket)
            return;
        socket->write(bytes);
        socket->flush();
        if (reset) {
            // A zero linger time makes the close send RST instead of FIN.
            const linger abortive{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            // flush() has already handed the bytes to the system; abort() drops whatever Qt still
            // buffers, and the return skips the rest.
            socket->abort();
            return;
        }
        if (closeAfter)
            socket->disconnectFromHost();
        if (!rest.isEmpty() && trickle) {
            // For a rest of abc and a 100 ms interval, one byte leaves at 100, 200 and 300 ms, and
            // the fourth tick stops the timer. As the socket's child, the timer ends with it.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, rest, sent, timer] {
                if (*sent >= rest.size()) {
                    timer->stop();
                    return;
                }
                socket->write(rest.mid((*sent)++, 1));
                socket->flush();
            });
            timer->start(restDelay);
        } else if (!rest.isEmpty()) {
            QTimer::singleShot(restDelay, this, [socket, rest] {
                if (socket) {
                    socket->write(rest);
                    socket->flush();
                }
            });
        }
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, write);
    else
        write();
}
