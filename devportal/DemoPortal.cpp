#include "DemoPortal.h"

#include <QHostAddress>
#include <QRandomGenerator>

using nlohmann::json;

namespace {

QHttpServerResponse jsonResponse(const json &body, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                               QByteArray::fromStdString(body.dump()), status);
}

QHttpServerResponse messageResponse(const char *message, QHttpServerResponse::StatusCode status)
{
    return jsonResponse(json{{"message", message}}, status);
}

QByteArray newToken()
{
    QByteArray bytes(32, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

DemoPortal::DemoPortal()
{
    const QString password = QStringLiteral("zefa1234");
    m_accounts = {
        {QStringLiteral("sara"), password, QStringLiteral("Student"), 101, 5001, QStringLiteral("سارا"),
         QStringLiteral("محمدی")},
        {QStringLiteral("reza"), password, QStringLiteral("Student"), 102, 5002, QStringLiteral("رضا"),
         QStringLiteral("کریمی")},
        {QStringLiteral("teacher"), password, QStringLiteral("Teacher"), 201, 0, QStringLiteral("مریم"),
         QStringLiteral("احمدی")},
    };

    m_server.route(QStringLiteral("/api/auth/login"), QHttpServerRequest::Method::Post,
                   [this](const QHttpServerRequest &request) { return login(request); });
    m_server.route(QStringLiteral("/api/<arg>"), [this](const QUrl &, const QHttpServerRequest &request) {
        if (!authorised(request))
            return messageResponse("توکن معتبر نیست", QHttpServerResponse::StatusCode::Unauthorized);
        return messageResponse("این بخش هنوز در پرتال نمایشی نیست", QHttpServerResponse::StatusCode::NotFound);
    });
}

quint16 DemoPortal::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

const DemoPortal::Account *DemoPortal::authorised(const QHttpServerRequest &request) const
{
    const QByteArray header = request.value("Authorization");
    if (!header.startsWith("Bearer "))
        return nullptr;
    const auto it = m_tokens.constFind(header.mid(7));
    if (it == m_tokens.constEnd())
        return nullptr;
    for (const Account &account : m_accounts) {
        if (account.userId == it.value())
            return &account;
    }
    return nullptr;
}

QHttpServerResponse DemoPortal::login(const QHttpServerRequest &request)
{
    const json body = json::parse(request.body().toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("userName") || !body["userName"].is_string()
        || !body.contains("password") || !body["password"].is_string())
        return messageResponse("درخواست ورود معتبر نیست", QHttpServerResponse::StatusCode::BadRequest);
    const QString userName = QString::fromStdString(body["userName"].get<std::string>());
    const QString password = QString::fromStdString(body["password"].get<std::string>());
    for (const Account &account : m_accounts) {
        if (account.userName.compare(userName, Qt::CaseInsensitive) != 0 || account.password != password)
            continue;
        const QByteArray token = newToken();
        m_tokens.insert(token, account.userId);
        json user{{"id", account.userId},
                  {"userName", account.userName.toStdString()},
                  {"role", account.role.toStdString()},
                  {"name", account.name.toStdString()},
                  {"lastName", account.lastName.toStdString()},
                  {"instituteBranchId", m_branchId}};
        if (account.studentId)
            user["studentId"] = account.studentId;
        else
            user["studentId"] = nullptr;
        return jsonResponse(json{{"token", token.toStdString()}, {"user", user}}, QHttpServerResponse::StatusCode::Ok);
    }
    return messageResponse("نام کاربری یا رمز عبور اشتباه است", QHttpServerResponse::StatusCode::Unauthorized);
}
