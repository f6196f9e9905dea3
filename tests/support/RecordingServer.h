#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <functional>

// A small HTTP/1.1 server on loopback for the tests: it records every request and answers with
// whatever the test's handler returns (or never answers, or writes raw bytes). TLS optional.
class RecordingServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;                       // with the query
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json; charset=utf-8";
        // Never answer: the connection stays open and silent.
        bool silent = false;
        // Written as they are instead of a formed answer; the connection closes afterwards.
        QByteArray raw;
        // Milliseconds to wait before answering.
        int delayMs = 0;
        // Raw answers only: keep the connection open afterwards, and write `rest` after `restDelayMs`.
        bool keepOpen = false;
        QByteArray rest;
        int restDelayMs = 0;
        // Raw answers only: `rest` goes out one byte every `restDelayMs`, never falling silent.
        bool trickle = false;
        // Extra header lines of a formed answer, each ending in "\r\n".
        QByteArray headers;
        // Raw answers only: end the connection with a reset (RST) right after the bytes, as a
        // crashed server or a broken proxy does, instead of closing it in order.
        bool reset = false;

        static Reply json(int status, const QByteArray &body)
        {
            Reply r;
            r.status = status;
            r.body = body;
            return r;
        }
        static Reply text(int status, const QByteArray &body)
        {
            Reply r = json(status, body);
            r.contentType = "text/plain; charset=utf-8";
            return r;
        }
        static Reply never()
        {
            Reply r;
            r.silent = true;
            return r;
        }
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit RecordingServer(QObject *parent = nullptr);
    ~RecordingServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool start(bool tls = false);
    QString origin() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Answers every request to `path` (without query) with `reply`.
    void route(const QByteArray &method, const QByteArray &path, Reply reply);

    // Closes a kept-alive connection once it has been idle this long after an answer, as servers
    // and proxies do; a client must then open a new one. Zero (the default) keeps them open.
    void setCloseIdleAfter(int milliseconds) { m_closeIdleAfterMs = milliseconds; }
    // Connections the server closed for being idle.
    int idleClosed() const { return m_idleClosed; }

    // Goes away as a stopped portal does: no new connection is taken, and every open one is cut.
    void stopServing();
    // Takes connections again on the port it had.
    bool serveAgain();

    QList<Request> requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }

    static QSslCertificate testCertificate();
    static QSslKey testKey();
    // Trusts the test certificate for every TLS connection of this process.
    static void trustTestCertificate();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;
    void onReadable(Connection *c);
    void answer(Connection *c, const Request &request);

    bool m_tls = false;
    Handler m_handler;
    QHash<QByteArray, Reply> m_routes;
    QList<Request> m_requests;
    QList<QPointer<QObject>> m_sockets;
    int m_closeIdleAfterMs = 0;
    int m_idleClosed = 0;
    quint16 m_port = 0;
};
