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

    seed();

    using Method = QHttpServerRequest::Method;
    using Status = QHttpServerResponse::StatusCode;
    m_server.route(QStringLiteral("/api/auth/login"), Method::Post,
                   [this](const QHttpServerRequest &request) { return login(request); });

    m_server.route(QStringLiteral("/api/portal/dashboard"), Method::Get, [this](const QHttpServerRequest &request) {
        const Account *account = authorised(request);
        if (!account)
            return messageResponse("توکن معتبر نیست", Status::Unauthorized);
        json upcoming = json::array();
        for (const ClassRecord &c : m_classes) {
            if (c.status == QLatin1String("Active") || c.status == QLatin1String("Pending"))
                upcoming.push_back(classJson(c));
        }
        return jsonResponse(json{{"studentName", (account->name + u' ' + account->lastName).toStdString()},
                                 {"branchName", m_branchName.toStdString()},
                                 {"upcomingClasses", upcoming}},
                            Status::Ok);
    });

    m_server.route(QStringLiteral("/api/portal/classes"), Method::Get, [this](const QHttpServerRequest &request) {
        if (!authorised(request))
            return messageResponse("توکن معتبر نیست", Status::Unauthorized);
        const bool history = request.query().queryItemValue(QStringLiteral("history")) == QLatin1String("true");
        json items = json::array();
        for (const ClassRecord &c : m_classes) {
            const bool finished = c.status == QLatin1String("Finish") || c.status == QLatin1String("Cancel");
            if (finished == history)
                items.push_back(classJson(c));
        }
        return jsonResponse(json{{"items", items}}, Status::Ok);
    });

    m_server.route(QStringLiteral("/api/portal/courses"), Method::Get, [this](const QHttpServerRequest &request) {
        const Account *account = authorised(request);
        if (!account)
            return messageResponse("توکن معتبر نیست", Status::Unauthorized);
        return jsonResponse(json{{"items", coursesFor(*account)}}, Status::Ok);
    });

    m_server.route(QStringLiteral("/api/portal/courses/select"), Method::Post,
                   [this](const QHttpServerRequest &request) {
                       const Account *account = authorised(request);
                       if (!account)
                           return messageResponse("توکن معتبر نیست", Status::Unauthorized);
                       const json body = json::parse(request.body().toStdString(), nullptr, false);
                       if (!body.is_object() || !body.contains("instituteBranchCourseId")
                           || !body["instituteBranchCourseId"].is_number_integer())
                           return messageResponse("شناسه دوره معتبر نیست", Status::BadRequest);
                       const qint64 id = body["instituteBranchCourseId"].get<qint64>();
                       for (const Course &course : m_courses) {
                           if (course.id == id) {
                               m_selected[account->userId].insert(id);
                               return jsonResponse(json{{"message", "دوره به دوره‌های شما افزوده شد"}}, Status::Ok);
                           }
                       }
                       return messageResponse("دوره پیدا نشد", Status::NotFound);
                   });

    m_server.route(QStringLiteral("/api/portal/courses/<arg>/select"), Method::Delete,
                   [this](qint64 id, const QHttpServerRequest &request) {
                       const Account *account = authorised(request);
                       if (!account)
                           return messageResponse("توکن معتبر نیست", Status::Unauthorized);
                       if (!m_selected[account->userId].remove(id))
                           return messageResponse("این دوره در دوره‌های شما نیست", Status::NotFound);
                       return jsonResponse(json{{"message", "دوره حذف شد"}}, Status::Ok);
                   });

    m_server.route(QStringLiteral("/api/chat/classes"), Method::Get, [this](const QHttpServerRequest &request) {
        if (!authorised(request))
            return messageResponse("توکن معتبر نیست", Status::Unauthorized);
        json items = json::array();
        for (const ClassRecord &c : m_classes) {
            if (c.status == QLatin1String("Active"))
                items.push_back(json{{"classId", c.id}, {"className", c.name.toStdString()}, {"unreadCount", 0}});
        }
        return jsonResponse(json{{"items", items}}, Status::Ok);
    });

    m_server.route(QStringLiteral("/api/<arg>"), [this](const QUrl &, const QHttpServerRequest &request) {
        if (!authorised(request))
            return messageResponse("توکن معتبر نیست", QHttpServerResponse::StatusCode::Unauthorized);
        return messageResponse("این بخش هنوز در پرتال نمایشی نیست", QHttpServerResponse::StatusCode::NotFound);
    });
}

void DemoPortal::seed()
{
    m_branchName = QStringLiteral("شعبه مرکزی تهران");
    m_courses = {
        {31, QStringLiteral("برنامه‌نویسی پایتون مقدماتی"),
         QStringLiteral("آشنایی با مبانی برنامه‌نویسی، متغیرها، حلقه‌ها و توابع با پروژه‌های کوچک و کاربردی.")},
        {32, QStringLiteral("طراحی وب با HTML و CSS"),
         QStringLiteral("ساخت صفحه‌های وب واکنش‌گرا از صفر، با تمرین‌های هفتگی و یک پروژهٔ پایانی.")},
        {33, QStringLiteral("ریاضیات گسسته"), QStringLiteral("منطق، مجموعه‌ها، ترکیبیات و نظریهٔ گراف برای برنامه‌نویسان.")},
        {34, QStringLiteral("زبان انگلیسی تخصصی"), QStringLiteral("واژگان و متون تخصصی فناوری اطلاعات.")},
        {35, QStringLiteral("مبانی شبکه"), QString()},
    };
    m_classes = {
        {501, QStringLiteral("پایتون مقدماتی — گروه الف"), QStringLiteral("مریم احمدی"), QStringLiteral("Active"),
         QStringLiteral("2026-10-01T00:00:00"), QStringLiteral("2027-01-20T00:00:00"),
         QStringLiteral("شنبه و دوشنبه ۱۶:۰۰ تا ۱۷:۳۰"), json{{"mark", nullptr}, {"final", nullptr}, {"quiz", 17.5},
                                                            {"homework", 18}, {"activity", nullptr}}},
        {502, QStringLiteral("طراحی وب — گروه ب"), QStringLiteral("علی رضایی"), QStringLiteral("Active"),
         QStringLiteral("2026-11-05T00:00:00"), QStringLiteral("2027-02-15T00:00:00"),
         QStringLiteral("سه‌شنبه ۱۸:۰۰ تا ۲۰:۰۰"), json{{"mark", nullptr}, {"final", nullptr}, {"quiz", 19},
                                                      {"homework", nullptr}, {"activity", 20}}},
        {503, QStringLiteral("ریاضیات گسسته"), QStringLiteral("نرگس کاظمی"), QStringLiteral("Pending"),
         QStringLiteral("2027-01-10T00:00:00"), QStringLiteral("2027-04-10T00:00:00"), QString(), json::object()},
        {401, QStringLiteral("مبانی کامپیوتر"), QStringLiteral("مریم احمدی"), QStringLiteral("Finish"),
         QStringLiteral("2026-03-01T00:00:00"), QStringLiteral("2026-06-15T00:00:00"),
         QStringLiteral("یکشنبه ۱۰:۰۰ تا ۱۲:۰۰"),
         json{{"mark", 18.25}, {"final", 17}, {"quiz", 19}, {"homework", 20}, {"activity", 18}}},
        {402, QStringLiteral("زبان انگلیسی عمومی"), QStringLiteral("سارا نوری"), QStringLiteral("Finish"),
         QStringLiteral("2025-09-20T00:00:00"), QStringLiteral("2026-01-10T00:00:00"), QString(),
         json{{"mark", 0}, {"final", 12}, {"quiz", nullptr}, {"homework", 15.5}, {"activity", nullptr}}},
    };
    // The first student has chosen two courses.
    m_selected[101] = {31, 32};
}

json DemoPortal::classJson(const ClassRecord &c) const
{
    json record{{"classId", c.id},
                {"name", c.name.toStdString()},
                {"teacherName", c.teacher.toStdString()},
                {"branchName", m_branchName.toStdString()},
                {"statusTitle", c.status.toStdString()},
                {"startDate", c.startDate.toStdString()},
                {"endDate", c.endDate.toStdString()}};
    record["schedule"] = c.schedule.isEmpty() ? json(nullptr) : json(c.schedule.toStdString());
    for (const char *key : {"mark", "final", "quiz", "homework", "activity"})
        record[key] = c.scores.contains(key) ? c.scores[key] : json(nullptr);
    return record;
}

json DemoPortal::coursesFor(const Account &account) const
{
    json items = json::array();
    const QSet<qint64> selected = m_selected.value(account.userId);
    for (const Course &course : m_courses) {
        json record{{"instituteBranchCourseId", course.id},
                    {"title", course.title.toStdString()},
                    {"selected", selected.contains(course.id)}};
        record["description"] = course.description.isEmpty() ? json(nullptr) : json(course.description.toStdString());
        items.push_back(record);
    }
    return items;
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
