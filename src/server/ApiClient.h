#pragma once

#include "HttpExchange.h"
#include "base/JsonText.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>

namespace zefamo {

// A process-wide change counter that only grows; listeners watch `value`.
class ChangeCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    int value() const { return m_value; }
    void increment()
    {
        ++m_value;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();

private:
    int m_value = 0;
};

// Client of the portal's JSON API. It holds no state: create one wherever a call is made.
class ApiClient
{
public:
    static inline const QString sessionEndedMessage = QStringLiteral("نشست شما پایان یافته است");
    static inline const QString connectionMessage =
        QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    static inline const QString malformedMessage = QStringLiteral("قالب پاسخ سرور معتبر نیست");

    QCoro::Task<Json> login(QString userName, QString password);
    QCoro::Task<Json> dashboard();
    QCoro::Task<Json> courses();
    QCoro::Task<Json> courseDetails(qint64 courseId);
    QCoro::Task<> selectCourse(qint64 courseId);
    QCoro::Task<> unselectCourse(qint64 courseId);
    QCoro::Task<Json> classes(bool history = false);
    QCoro::Task<Json> classFiles(qint64 classId);
    QCoro::Task<Json> attendance();
    QCoro::Task<Json> notifications();
    QCoro::Task<> markNotificationRead(qint64 notificationId);
    QCoro::Task<Json> conversations();
    QCoro::Task<Json> changePassword(QString currentPassword, QString newPassword);

    // The paths of the reading requests above (what is kept of each answer is found by its path).
    static QString dashboardPath();
    static QString coursesPath();
    static QString courseDetailsPath(qint64 courseId);
    static QString classesPath(bool history);
    static QString classFilesPath(qint64 classId);
    static QString attendancePath();
    static QString notificationsPath();
    static QString conversationsPath();

    QCoro::Task<Json> send(QString verb, QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<Json> get(QString path);

    // The answer object of a response; a non-2xx status raises ApiException.
    static Json decodeMap(const HttpResponse &response);
    // The answer object of any response; every status outside 2xx raises ApiException with the
    // student's message.
    static Json answerOf(const HttpResponse &response);
    // The server's error text of a response, possibly empty.
    static QString serverMessage(const HttpResponse &response);
    // The "items" list of an answer object: an empty list when absent or null.
    static Json itemsOf(const Json &answer);

    static ChangeCounter &courseChanges();

    // Time limits: the response head of every request, and the whole login answer.
    static std::chrono::milliseconds headTimeout();
    static std::chrono::milliseconds loginTimeout();
    static void setTimeouts(std::chrono::milliseconds head, std::chrono::milliseconds login);
    // The longest silence allowed while a body comes in (90 s): a slow body that keeps moving is
    // read to its end, one that stops is given up.
    static std::chrono::milliseconds stallLimit();
    static void setStallLimit(std::chrono::milliseconds limit);
    // The longest a request may take in all (120 s), however its body trickles in.
    static std::chrono::milliseconds totalLimit();
    static void setTotalLimit(std::chrono::milliseconds limit);
};

} // namespace zefamo
