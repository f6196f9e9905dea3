#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

// A stand-in for the institute's portal on loopback, with a Persian sample institute.
class DemoPortal
{
public:
    struct Account
    {
        QString userName;
        QString password;
        QString role;
        qint64 userId;
        qint64 studentId; // 0 for staff
        QString name;
        QString lastName;
    };

    DemoPortal();
    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or 0 on failure.
    quint16 listen(quint16 port);
    const std::vector<Account> &accounts() const { return m_accounts; }

private:
    QHttpServerResponse login(const QHttpServerRequest &request);
    // The account a bearer token belongs to, or nullptr.
    const Account *authorised(const QHttpServerRequest &request) const;

    QHttpServer m_server;
    std::vector<Account> m_accounts;
    QHash<QByteArray, qint64> m_tokens; // token -> user id
    qint64 m_branchId = 12;
};
