#pragma once

#include "DemoInstitute.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpSocket>

// A stand-in for the institute's portal on loopback, serving every endpoint the client calls,
// with fault switches for trying the client by hand.
class DemoPortal : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Faults
    {
        int delayMs = 0;              // every answer waits this long
        QHash<QString, int> failures; // path prefix -> status answered instead
        QStringList drops;            // path prefixes whose connections are dropped unanswered
    };

    explicit DemoPortal(DemoInstitute::Settings settings = {}, QObject *parent = nullptr);

    // Listens on 127.0.0.1 only; port 0 picks a free one. Returns the port, or 0 on failure.
    quint16 listen(quint16 port);
    const std::vector<DemoInstitute::Account> &accounts() const { return m_institute.accounts(); }
    DemoInstitute &institute() { return m_institute; }
    Faults &faults() { return m_faults; }
    // Every issued token stops working.
    void expireAllTokens() { m_tokens.clear(); }
    // Accepts tokens handed out by an earlier run ({"tokens":{"<token>":<user id>}}); false when the
    // text is not such an object.
    bool acceptTokens(const QByteArray &json);
    // How many requests arrived for exactly this path (without its query), answered or not.
    int requests(const QString &path) const { return m_requestCounts.value(path); }
    // The deepest nesting the admin call accepts: 20 MB of brackets.
    static constexpr int kMaxNesting = 10'000'000;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    DemoAnswer route(const QHttpServerRequest &request);
    DemoAnswer admin(const QHttpServerRequest &request);
    const DemoInstitute::Account *authorised(const QHttpServerRequest &request) const;
    void write(QTcpSocket *socket, const DemoAnswer &answer);
    void stream(QTcpSocket *socket, qint64 size);

    DemoInstitute m_institute;
    Faults m_faults;
    QHash<QByteArray, qint64> m_tokens;  // token -> user id
    QList<QByteArray> m_issued;          // every token handed out, expired ones too (for the admin call)
    QHash<QString, int> m_requestCounts; // path -> requests received
    struct Nesting
    {
        int depth = 0;
        int served = 0;
    };
    // path -> the deeply nested JSON answered there instead (see the admin call /__admin/nested)
    QHash<QString, Nesting> m_nested;
    bool m_hostile = false;
    quint16 m_port = 0;
    int m_pixelRequests = 0;
};
