/*
 * Answers HTTP requests on the local machine as a small portal whose data lives in m_institute.
 * handleRequest() takes a request through the injected faults first (dropped connections, forced
 * statuses, deeply nested bodies), then hands it to admin() for /__admin/ paths or to route() for
 * the rest, and write() sends the resulting DemoAnswer. A login in route() stores a token in
 * m_tokens, and authorised() looks it up for the routes that need an account. The admin calls
 * change the same members that later requests read, such as m_faults, m_nested and m_tokens, so a
 * test sets them before the request it wants to affect.
 */
#include "DemoPortal.h"

#include "DemoFiles.h"

#include "DemoHostile.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

using nlohmann::json;

namespace {

// 32 random bytes become 43 Base64 characters once the padding is left off (256 bits at 6 bits
// each, rounded up). The URL alphabet has no '+' or '/', so the token can stand unescaped in a
// header, a JSON key or a URL.
QByteArray newToken()
{
    QByteArray bytes(32, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The fail map of /__admin/faults takes any integer as a status, so codes outside this list do
// reach the function. They get the neutral word "Status", which keeps the status line well formed.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Splits "/api/a/12/b" into segments; a pattern segment "#" takes a number, "*" any text.
bool match(const QStringList &path, const QStringList &pattern, QList<qint64> *numbers = nullptr,
           QStringList *texts = nullptr)
{
    // Patterns have no optional tail, so the number of segments must agree.
    // "/api/learning/classes/#/sessions" therefore does not take a path with a date after it; that
    // has its own pattern.
    if (path.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (pattern[i] == u"#") {
            bool ok = false;
            const qint64 n = path[i].toLongLong(&ok);
            // toLongLong() would accept a sign, so the first character must also be a digit: "12"
            // passes while "-12" and "+12" do not. A number too large for 64 bits clears ok and
            // counts as no match.
            if (!ok || path[i].isEmpty() || !path[i].front().isDigit())
                return false;
            // Captures are appended while the loop runs and stay in the list when a later segment
            // fails. Callers that share one list between patterns must take this into account.
            if (numbers)
                numbers->append(n);
        } else if (pattern[i] == u"*") {
            if (path[i].isEmpty())
                return false;
            if (texts)
                texts->append(path[i]);
        } else if (pattern[i] != path[i]) {
            return false;
        }
    }
    return true;
}

QStringList split(const QString &pattern)
{
    // Dropping empty parts removes the one before the leading slash and makes doubled or trailing
    // slashes irrelevant: "/api/notifications/" gives the same two segments as
    // "/api/notifications".
    return pattern.split(u'/', Qt::SkipEmptyParts);
}

json bodyJson(const QHttpServerRequest &request)
{
    // With exceptions turned off, an empty or malformed body gives a discarded value instead of a
    // throw. It is not an object, so callers must test is_object() before they look up a key.
    return json::parse(request.body().toStdString(), nullptr, false);
}

// The one file part of a multipart form: name, content type and bytes.
struct FilePart
{
    QString fileName;
    QByteArray contentType;
    QByteArray content;
    // Tells an uploaded file with no bytes, which is accepted as a part, from a form that has no
    // part named "file".
    bool found = false;
};

// Walks the form from delimiter to delimiter and returns the first part whose headers name it
// "file"; other parts are skipped. found stays false when the content type is not multipart, the
// boundary is absent, or the body ends before a part is closed by the next delimiter.
FilePart filePart(const QHttpServerRequest &request)
{
    FilePart part;
    const QByteArray type = request.value("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return part;
    // 9 is the length of "boundary=". The value may be quoted, in which case the quotes are not
    // part of the delimiter.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray body = request.body();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        // pos is at the delimiter, and the 2 steps over the line break after it to the part's
        // first header. After the closing delimiter those two characters are its "--", and with no
        // further blank line the search below fails and ends the loop.
        const qsizetype headStart = pos + delimiter.size() + 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        if (headEnd < 0)
            break;
        // The line break before a delimiter belongs to the delimiter and not to the content.
        // Searching for both together keeps two stray bytes off the end of the file.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (next < 0)
            break;
        const QByteArray head = body.mid(headStart, headEnd - headStart);
        if (head.contains("name=\"file\"")) {
            const qsizetype f = head.indexOf("filename=\"");
            if (f >= 0) {
                // 10 is the length of filename=" with its opening quote, so the name runs from f +
                // 10 up to the closing quote.
                const qsizetype end = head.indexOf('"', f + 10);
                part.fileName = QString::fromUtf8(head.mid(f + 10, end - f - 10));
            }
            // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes along with the
            // space after the colon. The comparison is in lower case because header names may be
            // written in either case; 13 is the length of "content-type:".
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-type:"))
                    part.contentType = line.mid(13).trimmed();
            }
            part.content = body.mid(headEnd + 4, next - headEnd - 4);
            part.found = true;
            return part;
        }
        // Steps over the line break that next points at, so pos is again at the start of a
        // delimiter as the loop expects.
        pos = next + 2;
    }
    return part;
}

// An absent, empty or non-numeric beforeId gives no value, so a bad one is treated as if it had
// not been sent and causes no error.
std::optional<qint64> beforeId(const QHttpServerRequest &request)
{
    const QString value = request.query().queryItemValue(QStringLiteral("beforeId"));
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

// The settings go whole to the institute, while the hostile flag is also kept here because the
// rewrite is applied to finished answers in handleRequest().
DemoPortal::DemoPortal(DemoInstitute::Settings settings, QObject *parent)
    : QAbstractHttpServer(parent), m_institute(QDate::currentDate(), settings), m_hostile(settings.hostile)
{
}

quint16 DemoPortal::listen(quint16 port)
{
    // Loopback only, so other machines cannot reach the portal; the /__admin calls ask for no
    // token. Port 0 lets the system choose a free one, and the result is 0 when listening fails.
    // m_port is kept because the hostile rewrite needs it.
    m_port = QAbstractHttpServer::listen(QHostAddress::LocalHost, port);
    return m_port;
}

// Returns null for a missing header, another scheme, or a token not in m_tokens, and route() turns
// null into a 401. The scheme is compared exactly, and 7 is the length of "Bearer " with its
// space.
const DemoInstitute::Account *DemoPortal::authorised(const QHttpServerRequest &request) const
{
    const QByteArray header = request.value("Authorization");
    if (!header.startsWith("Bearer "))
        return nullptr;
    const auto it = m_tokens.constFind(header.mid(7));
    if (it == m_tokens.constEnd())
        return nullptr;
    return m_institute.account(it.value());
}

// handleRequest() returns true on all its paths, so an unknown API path gets its 404 from route()
// and not from here.
void DemoPortal::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    write(socket, DemoAnswer::message(404, QStringLiteral("مسیر پیدا نشد")));
}

bool DemoPortal::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    // Counted before any fault applies, so dropped and failed requests show in the statistics too.
    // The key is the path without its query, and admin calls are left out so that reading the
    // counters does not change them.
    if (!path.startsWith(QLatin1String("/__admin/")))
        ++m_requestCounts[path];
    // The image a hostile text points at: a client that draws server text as rich text fetches it.
    if (path == u"/__pixel") {
        ++m_pixelRequests;
        write(socket, DemoAnswer::bytes(QByteArray::fromBase64(
                                            "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="),
                                        "image/gif"));
        return true;
    }
    for (const QString &prefix : std::as_const(m_faults.drops)) {
        if (path.startsWith(prefix)) {
            // Closes the connection at once with no HTTP answer, which the client sees as a
            // network failure and not as a status.
            socket->abort();
            return true;
        }
    }
    DemoAnswer answer;
    bool failed = false;
    // A forced failure replaces the handler, so the request changes nothing in the institute. The
    // loop does not stop at a hit: when several prefixes fit, the last one in the container's
    // order sets the status. Admin paths are exempt so that the faults can still be lifted.
    for (auto it = m_faults.failures.constBegin(); it != m_faults.failures.constEnd(); ++it) {
        if (path.startsWith(it.key()) && !path.startsWith(QLatin1String("/__admin"))) {
            answer = DemoAnswer::message(it.value(), QStringLiteral("خطای ساختگی پرتال نمایشی"));
            failed = true;
        }
    }
    if (!failed && m_nested.contains(path)) {
        // Valid JSON nested deeper than any reader should follow: `depth` arrays, one inside the other.
        Nesting &nesting = m_nested[path];
        ++nesting.served;
        // Built as bytes, so no nested json value has to be created or dumped: depth 3 gives
        // "[[[]]]". Being raw, the answer is also passed over by the hostile rewrite below.
        answer = DemoAnswer::bytes(QByteArray(nesting.depth, '[') + QByteArray(nesting.depth, ']'),
                                   "application/json; charset=utf-8");
    } else if (!failed) {
        answer = path.startsWith(QLatin1String("/__admin/")) ? admin(request) : route(request);
    }
    // Only JSON answers of the API are rewritten. Raw downloads, forced failures and admin answers
    // stay as they are, so tests can rely on their content.
    if (m_hostile && !failed && !answer.raw && path.startsWith(QLatin1String("/api/"))) {
        DemoHostile::rewrite(answer.body, m_port);
        // The long list is added after the rewrite: 5,000 rows of 10,000-character texts would pass
        // the client's limit on an answer (16 MiB), and the list is there to be long, not large.
        if (path == u"/api/notifications" && answer.body.contains("items") &&
            answer.body["items"].is_array()) {
            for (auto &item : DemoHostile::manyNotifications(5000))
                answer.body["items"].push_back(std::move(item));
        }
    }

    if (m_faults.delayMs > 0 && !path.startsWith(QLatin1String("/__admin"))) {
        // The request has already taken effect; only its answer is held back. The client may leave
        // during the wait and the socket be deleted, which the QPointer shows as null. Passing
        // this as the context drops the timer if the portal is destroyed first.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(m_faults.delayMs, this, [this, guard, answer] {
            if (guard)
                write(guard, answer);
        });
    } else {
        write(socket, answer);
    }
    return true;
}

void DemoPortal::write(QTcpSocket *socket, const DemoAnswer &answer)
{
    // The body has one of three sources, tried in this order: a streamed size, raw bytes, then the
    // JSON value. The replace handler matters for text that is not valid UTF-8, since dump() would
    // throw on it by default.
    const QByteArray body =
        answer.streamedSize > 0 ? QByteArray()
        : answer.raw
            ? *answer.raw
            : QByteArray::fromStdString(answer.body.dump(-1, ' ', false, json::error_handler_t::replace));
    // The connection stays open for further requests, so the client finds the end of the body by
    // this length alone. It must equal the number of bytes sent, which is why a streamed answer
    // has to announce its full size beforehand.
    const qint64 length = answer.streamedSize > 0 ? answer.streamedSize : body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto &header : answer.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    if (answer.streamedSize > 0)
        stream(socket, answer.streamedSize);
    else
        socket->write(body);
}

void DemoPortal::stream(QTcpSocket *socket, qint64 size)
{
    // A block at a time while less than 1 MiB waits in the socket, the next as it drains: the
    // portal holds about a megabyte whatever the file's size.
    constexpr qint64 waiting = 1024 * 1024;
    // Both values are shared because the lambda runs on after this function has returned. The
    // connection handle also has to exist before the lambda that captures it, and is filled in by
    // the connect() below.
    auto left = std::make_shared<qint64>(size);
    auto connection = std::make_shared<QMetaObject::Connection>();
    const auto pump = [socket, left, connection] {
        while (*left > 0 && socket->bytesToWrite() < waiting) {
            const QByteArray chunk = DemoFiles::bigFileChunk(std::min(*left, DemoFiles::bigFileBlock));
            socket->write(chunk);
            *left -= chunk.size();
        }
        // Without this the lambda would stay attached to a kept-alive socket and run again for the
        // writes of later answers.
        if (*left == 0)
            QObject::disconnect(*connection);
    };
    *connection = connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    // bytesWritten comes only after something has been written, so the first blocks must be pushed
    // by hand. This follows the connect() so that a size finished in this first call already has a
    // valid connection to cut.
    pump();
}

// Adds tokens to those already accepted and removes none. An entry with an empty token, a user
// that is not an integer or an account that does not exist is skipped without failing the rest, so
// true means only that the body had the right form.
bool DemoPortal::acceptTokens(const QByteArray &text)
{
    const json body = json::parse(text.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("tokens") || !body["tokens"].is_object())
        return false;
    for (const auto &[token, user] : body["tokens"].items()) {
        if (token.empty() || !user.is_number_integer() || !m_institute.account(user.get<qint64>()))
            continue;
        const QByteArray accepted = QByteArray::fromStdString(token);
        m_tokens.insert(accepted, user.get<qint64>());
        // Searched for like those handed out here.
        if (!m_issued.contains(accepted))
            m_issued.append(accepted);
    }
    return true;
}

// Runs without a sign-in. The calls that hold a setting answer with its state after the change, so
// the same path read with GET shows what is in force.
DemoAnswer DemoPortal::admin(const QHttpServerRequest &request)
{
    const QStringList path = split(request.url().path());
    const json body = bodyJson(request);
    if (match(path, split(QStringLiteral("/__admin/expire-tokens")))) {
        expireAllTokens();
        return DemoAnswer::ok(json{{"message", "all tokens expired"}});
    }
    if (match(path, split(QStringLiteral("/__admin/tokens")))) {
        // Every token handed out since start, so a test can look for them where none may be.
        json tokens = json::array();
        for (const QByteArray &token : m_issued)
            tokens.push_back(token.toStdString());
        return DemoAnswer::ok(json{{"tokens", tokens}});
    }
    if (match(path, split(QStringLiteral("/__admin/live-tokens")))) {
        // The tokens accepted now, each with its user; posted to a portal started again, they are
        // accepted there too (a real portal's sessions outlive its restart).
        if (request.method() == QHttpServerRequest::Method::Post) {
            if (!acceptTokens(request.body()))
                return DemoAnswer::message(400, QStringLiteral("an object of tokens is expected"));
        }
        json tokens = json::object();
        for (auto it = m_tokens.constBegin(); it != m_tokens.constEnd(); ++it)
            tokens[it.key().toStdString()] = it.value();
        return DemoAnswer::ok(json{{"tokens", tokens}});
    }
    if (match(path, split(QStringLiteral("/__admin/faults")))) {
        if (request.method() == QHttpServerRequest::Method::Post) {
            if (!body.is_object())
                return DemoAnswer::message(400, QStringLiteral("a JSON object is expected"));
            // Each POST replaces the whole set and does not add to it: posting {"delayMs": 500}
            // after a fail map leaves the delay alone in force, and posting {} lifts every fault.
            m_faults = Faults();
            if (body.contains("delayMs") && body["delayMs"].is_number_integer())
                m_faults.delayMs = body["delayMs"].get<int>();
            if (body.contains("fail") && body["fail"].is_object()) {
                for (auto it = body["fail"].begin(); it != body["fail"].end(); ++it) {
                    if (it.value().is_number_integer())
                        m_faults.failures.insert(QString::fromStdString(it.key()), it.value().get<int>());
                }
            }
            if (body.contains("drop") && body["drop"].is_array()) {
                for (const json &prefix : body["drop"]) {
                    if (prefix.is_string())
                        m_faults.drops << QString::fromStdString(prefix.get<std::string>());
                }
            }
        }
        json fail = json::object();
        for (auto it = m_faults.failures.constBegin(); it != m_faults.failures.constEnd(); ++it)
            fail[it.key().toStdString()] = it.value();
        json drop = json::array();
        for (const QString &prefix : std::as_const(m_faults.drops))
            drop.push_back(prefix.toStdString());
        return DemoAnswer::ok(json{{"delayMs", m_faults.delayMs}, {"fail", fail}, {"drop", drop}});
    }
    if (match(path, split(QStringLiteral("/__admin/nested")))) {
        // POST {"path": "/api/...", "depth": N} answers that exact path (query aside) with N '[' and N
        // ']', whoever asks; depth 0 turns it off. DELETE turns off the path given, or every one.
        if (request.method() == QHttpServerRequest::Method::Post) {
            const bool wellFormed = body.is_object() && body.contains("path") && body["path"].is_string() &&
                                    body.contains("depth") && body["depth"].is_number_integer();
            const QString target =
                wellFormed ? QString::fromStdString(body["path"].get<std::string>()) : QString();
            // Malformed input is turned into an empty target and depth -1, so the one test below
            // refuses it together with values out of range. The depth is read as 64 bits and
            // narrowed to int only after that test.
            const qint64 depth = wellFormed ? body["depth"].get<qint64>() : -1;
            // Admin paths are refused because handleRequest() looks in m_nested before it calls
            // admin(): an entry for such a path would hide the very call that removes it.
            if (!target.startsWith(u'/') || target.startsWith(QLatin1String("/__admin")) || depth < 0 ||
                depth > kMaxNesting)
                return DemoAnswer::message(
                    400,
                    QStringLiteral("expected {\"path\": \"/api/...\", \"depth\": 0 to %1}").arg(kMaxNesting));
            // Setting a path again puts in a new entry, so its served count starts from 0.
            if (depth == 0)
                m_nested.remove(target);
            else
                m_nested.insert(target, Nesting{int(depth), 0});
        } else if (request.method() == QHttpServerRequest::Method::Delete) {
            if (body.is_object() && body.contains("path") && body["path"].is_string())
                m_nested.remove(QString::fromStdString(body["path"].get<std::string>()));
            else
                m_nested.clear();
        }
        json nested = json::object();
        for (auto it = m_nested.constBegin(); it != m_nested.constEnd(); ++it)
            nested[it.key().toStdString()] = json{{"depth", it->depth}, {"served", it->served}};
        return DemoAnswer::ok(json{{"nested", nested}});
    }
    if (match(path, split(QStringLiteral("/__admin/stats")))) {
        json counts = json::object();
        for (auto it = m_requestCounts.constBegin(); it != m_requestCounts.constEnd(); ++it)
            counts[it.key().toStdString()] = it.value();
        return DemoAnswer::ok(json{{"requests", counts}, {"pixelRequests", m_pixelRequests}});
    }
    if (match(path, split(QStringLiteral("/__admin/builds")))) {
        if (request.method() == QHttpServerRequest::Method::Post) {
            const json body = bodyJson(request);
            if (!body.is_object())
                return DemoAnswer::message(400, QStringLiteral("expected {\"latest\": N, \"min\": M}"));
            // A key that is absent or not an integer keeps its present value: with latest 5 and
            // min 3, posting {"latest": 7} gives 7 and 3.
            const auto number = [&body](const char *key, int fallback) {
                return body.contains(key) && body[key].is_number_integer() ? body[key].get<int>() : fallback;
            };
            m_institute.setBuilds(number("latest", m_institute.latestBuild()),
                                  number("min", m_institute.minSupportedBuild()));
        }
        return DemoAnswer::ok(
            json{{"latest", m_institute.latestBuild()}, {"min", m_institute.minSupportedBuild()}});
    }
    // For this call and the three after it the method is part of the condition, so a GET falls
    // through to the 404 at the end.
    if (match(path, split(QStringLiteral("/__admin/teacher-message"))) &&
        request.method() == QHttpServerRequest::Method::Post)
        return m_institute.teacherWrites(body);
    if (match(path, split(QStringLiteral("/__admin/direct-message"))) &&
        request.method() == QHttpServerRequest::Method::Post)
        return m_institute.directWrites(body);
    if (match(path, split(QStringLiteral("/__admin/notification"))) &&
        request.method() == QHttpServerRequest::Method::Post)
        return m_institute.addNotification(body);
    if (match(path, split(QStringLiteral("/__admin/grade"))) &&
        request.method() == QHttpServerRequest::Method::Post)
        return m_institute.giveGrade(body);
    if (match(path, split(QStringLiteral("/__admin/recovery-code"))))
        return DemoAnswer::ok(
            json{{"code", m_institute.lastRecoveryCode(request.query().queryItemValue(QStringLiteral("user")))
                              .toStdString()}});
    return DemoAnswer::message(404, QStringLiteral("unknown admin call"));
}

// Tries the patterns from top to bottom and returns at the first that fits. The order matters in
// one place above all: login, password recovery and the update check must come before the token
// test, since their callers may have no token yet.
DemoAnswer DemoPortal::route(const QHttpServerRequest &request)
{
    using Method = QHttpServerRequest::Method;
    const Method method = request.method();
    const QStringList path = split(request.url().path());
    QList<qint64> n;
    QStringList t;
    // Teachers' answers that have come due are added before any route reads the conversations, so
    // a client that polls sees them in the first answer after their time.
    m_institute.deliverReplies(QDateTime::currentDateTimeUtc());

    // Without a sign-in.
    if (match(path, split(QStringLiteral("/api/auth/login")))) {
        if (method != Method::Post)
            return DemoAnswer::message(
                405, QStringLiteral("روش درخواست پشتیبانی نمی‌شود"));
        const json body = bodyJson(request);
        if (!body.is_object() || !body.contains("userName") || !body["userName"].is_string() ||
            !body.contains("password") || !body["password"].is_string())
            return DemoAnswer::message(400, QStringLiteral("درخواست ورود معتبر نیست"));
        const DemoInstitute::Account *a =
            m_institute.signIn(QString::fromStdString(body["userName"].get<std::string>()),
                               QString::fromStdString(body["password"].get<std::string>()));
        if (!a)
            return DemoAnswer::message(401, QStringLiteral("نام کاربری یا رمز عبور اشتباه است"));
        const QByteArray token = newToken();
        // m_issued keeps the token for /__admin/tokens, while m_tokens decides whether it is
        // accepted. An earlier token of the same user stays valid, so one account can be signed in
        // several times.
        m_issued.append(token);
        m_tokens.insert(token, a->userId);
        json user{{"id", a->userId},
                  {"userName", a->userName.toStdString()},
                  {"role", a->role.toStdString()},
                  {"name", a->name.toStdString()},
                  {"lastName", a->lastName.toStdString()},
                  {"instituteBranchId", 12}};
        // Staff have studentId 0 in the account; the client gets null for them, not an id that
        // belongs to nobody.
        user["studentId"] = a->studentId ? json(a->studentId) : json(nullptr);
        return DemoAnswer::ok(json{{"token", token.toStdString()}, {"user", user}});
    }
    // The method is tested before the last segment, so a GET of an unknown recovery step gets 405,
    // and only a POST gets 404.
    if (path.size() == 4 && path[0] == u"api" && path[1] == u"auth" && path[2] == u"password-recovery") {
        if (method != Method::Post)
            return DemoAnswer::message(
                405, QStringLiteral("روش درخواست پشتیبانی نمی‌شود"));
        const json body = bodyJson(request);
        if (path[3] == u"send-code")
            return m_institute.sendRecoveryCode(body);
        if (path[3] == u"verify-code")
            return m_institute.verifyRecoveryCode(body);
        if (path[3] == u"reset")
            return m_institute.resetPassword(body);
        return DemoAnswer::message(404, QStringLiteral("مسیر پیدا نشد"));
    }
    // A buildNumber that is missing or not a number becomes 0 through toInt().
    if (match(path, split(QStringLiteral("/api/app-updates/check")))) {
        const QUrlQuery q = request.query();
        return m_institute.updateCheck(q.queryItemValue(QStringLiteral("app")),
                                       q.queryItemValue(QStringLiteral("platform")),
                                       q.queryItemValue(QStringLiteral("channel")),
                                       q.queryItemValue(QStringLiteral("buildNumber")).toInt());
    }

    // From here on an account is needed. An unknown path without a valid token therefore gets 401,
    // and 404 only with one.
    const DemoInstitute::Account *a = authorised(request);
    if (!a)
        return DemoAnswer::message(401, QStringLiteral("توکن معتبر نیست"));
    const DemoInstitute::Account &me = *a;
    const bool get = method == Method::Get;
    const bool post = method == Method::Post;

    // The method is tested before match() in these routes, so a known path with the wrong method
    // runs on to the final 404 and leaves no captures behind.
    if (post && match(path, split(QStringLiteral("/api/auth/change-password"))))
        return m_institute.changePassword(me, bodyJson(request));
    if (get && match(path, split(QStringLiteral("/api/portal/dashboard"))))
        return m_institute.dashboard(me);
    if (get && match(path, split(QStringLiteral("/api/portal/classes"))))
        return m_institute.classes(request.query().queryItemValue(QStringLiteral("history")) == u"true");
    if (get && match(path, split(QStringLiteral("/api/portal/classes/#/files")), &n))
        return m_institute.classFiles(n[0]);
    // Numbers are captured from left to right: "/api/portal/classes/3/files/8/download" gives n[0]
    // = 3 for the class and n[1] = 8 for the file.
    if (get && match(path, split(QStringLiteral("/api/portal/classes/#/files/#/download")), &n))
        return m_institute.classFile(n[0], n[1]);
    if (get && match(path, split(QStringLiteral("/api/portal/courses"))))
        return m_institute.courses(me);
    if (post && match(path, split(QStringLiteral("/api/portal/courses/select"))))
        return m_institute.selectCourse(me, bodyJson(request));
    // "select" is no number, so "/api/portal/courses/select" cannot be taken for a course here.
    if (get && match(path, split(QStringLiteral("/api/portal/courses/#")), &n))
        return m_institute.courseDetails(me, n[0]);
    if (method == Method::Delete && match(path, split(QStringLiteral("/api/portal/courses/#/select")), &n))
        return m_institute.unselectCourse(me, n[0]);
    if (get && match(path, split(QStringLiteral("/api/portal/courses/#/files/#/download")), &n))
        return m_institute.courseFile(me, n[0], n[1]);
    if (get && match(path, split(QStringLiteral("/api/attendance/me"))))
        return m_institute.attendance(me);
    if (get && match(path, split(QStringLiteral("/api/notifications"))))
        return m_institute.notifications(me);
    if (post && match(path, split(QStringLiteral("/api/notifications/#/read")), &n))
        return m_institute.markNotificationRead(me, n[0]);

    if (get && match(path, split(QStringLiteral("/api/learning/classes/#/sessions")), &n))
        return m_institute.sessions(n[0]);
    if (get && match(path, split(QStringLiteral("/api/learning/classes/#/sessions/*")), &n, &t))
        return m_institute.sessionDetail(me, n[0], t[0]);
    if (get && match(path, split(QStringLiteral("/api/learning/classes/#/tasks/#/download")), &n))
        return m_institute.taskFile(n[0], n[1]);

    if (get && match(path, split(QStringLiteral("/api/chat/classes"))))
        return m_institute.conversations(me);
    // Several chat patterns share the start "classes/#". For a GET of
    // "/api/chat/classes/5/members" this one appends 5 before it fails on the last word, and the
    // members pattern appends 5 again. n[0] is still right because the number stands in the same
    // segment in both; a new pattern with its number elsewhere would need a list of its own.
    if (match(path, split(QStringLiteral("/api/chat/classes/#/messages")), &n)) {
        if (get)
            return m_institute.classMessages(me, n[0], beforeId(request));
        if (post)
            return m_institute.postClassText(me, n[0], bodyJson(request));
    }
    if (post && match(path, split(QStringLiteral("/api/chat/classes/#/messages/attachment")), &n)) {
        // The body holds the form's delimiters and part headers besides the file, so 64 KiB is
        // allowed on top: 20,971,520 + 65,536 = 21,037,056 bytes. The test comes before
        // filePart(), which copies the content.
        if (request.body().size() > DemoInstitute::kMaxUpload + 64 * 1024)
            return DemoAnswer{413,
                              json{{"title", "حداکثر حجم فایل ۲۰ مگابایت است."}},
                              {},
                              "application/json; charset=utf-8",
                              {}};
        const FilePart part = filePart(request);
        if (!part.found)
            return DemoAnswer::message(400, QStringLiteral("فایلی فرستاده نشد"));
        return m_institute.postClassFile(me, n[0], part.fileName, part.contentType, part.content);
    }
    if (post && match(path, split(QStringLiteral("/api/chat/classes/#/read")), &n))
        return m_institute.markClassRead(me, n[0]);
    if (get && match(path, split(QStringLiteral("/api/chat/classes/#/members")), &n))
        return m_institute.members(n[0]);
    if (get && match(path, split(QStringLiteral("/api/chat/recipients"))))
        return m_institute.recipients(me);
    // Text and number captures go to separate lists, so each starts at index 0:
    // "/api/chat/direct/abc/7/messages" gives t[0] = "abc" and n[0] = 7.
    if (match(path, split(QStringLiteral("/api/chat/direct/*/#/messages")), &n, &t)) {
        if (get)
            return m_institute.directMessages(me, t[0], n[0], beforeId(request));
        if (post)
            return m_institute.postDirectText(me, t[0], n[0], bodyJson(request));
    }
    if (post && match(path, split(QStringLiteral("/api/chat/direct/*/#/messages/attachment")), &n, &t)) {
        // The same allowance as for class uploads; the two limits need to change together.
        if (request.body().size() > DemoInstitute::kMaxUpload + 64 * 1024)
            return DemoAnswer{413,
                              json{{"title", "حداکثر حجم فایل ۲۰ مگابایت است."}},
                              {},
                              "application/json; charset=utf-8",
                              {}};
        const FilePart part = filePart(request);
        if (!part.found)
            return DemoAnswer::message(400, QStringLiteral("فایلی فرستاده نشد"));
        return m_institute.postDirectFile(me, t[0], n[0], part.fileName, part.contentType, part.content);
    }
    // The path names only the attachment and no conversation, so the account is passed along with
    // the id.
    if (get && match(path, split(QStringLiteral("/api/chat/attachments/#/download")), &n))
        return m_institute.attachment(me, n[0]);

    // Reached by unknown paths and also by known ones asked with a method they do not handle, such
    // as a DELETE on a message list.
    return DemoAnswer::message(404, QStringLiteral("مسیر پیدا نشد"));
}
