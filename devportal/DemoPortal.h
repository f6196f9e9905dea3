#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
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
    struct Course
    {
        qint64 id;
        QString title;
        QString description;
    };
    struct ClassRecord
    {
        qint64 id;
        QString name;
        QString teacher;
        QString status; // Active, Pending, Finish, Cancel
        QString startDate;
        QString endDate;
        QString schedule;
        nlohmann::json scores; // mark, final, quiz, homework, activity (may hold nulls)
    };

    void seed();
    nlohmann::json classJson(const ClassRecord &record) const;
    nlohmann::json coursesFor(const Account &account) const;
    QHttpServerResponse login(const QHttpServerRequest &request);
    // The account a bearer token belongs to, or nullptr.
    const Account *authorised(const QHttpServerRequest &request) const;

    QHttpServer m_server;
    std::vector<Account> m_accounts;
    QHash<QByteArray, qint64> m_tokens; // token -> user id
    qint64 m_branchId = 12;
    QString m_branchName;
    std::vector<Course> m_courses;
    std::vector<ClassRecord> m_classes;
    QHash<qint64, QSet<qint64>> m_selected; // user id -> selected course ids
};
