#pragma once

#include "HttpExchange.h"
#include "base/Failures.h"
#include "base/JsonText.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>

namespace zefamo {

// Failure of the learning client: one message shown to the student as it is.
class LearningFailure : public Failure
{
public:
    explicit LearningFailure(QString message) : message(std::move(message)) {}
    QString text() const override { return message; }
    QString message;
};

// Reads the learning endpoints: a class's session schedule and one session's detail.
class LearningApi
{
public:
    static inline const QString sessionEndedMessage = QStringLiteral("نشست شما پایان یافته است.");
    static inline const QString connectionMessage =
        QStringLiteral("ارتباط با سرور کامل نشد؛ دوباره تلاش کنید.");

    // GET of `path` below the API origin; `screen` is asked whether it is still shown.
    static QCoro::Task<Json> request(QObject *screen, QString path);
    static QString schedulePath(qint64 classId);
    static QString sessionDetailPath(qint64 classId, const QString &dateKey);
    static QCoro::Task<Json> schedule(QObject *screen, qint64 classId);
    static QCoro::Task<Json> sessionDetail(QObject *screen, qint64 classId, QString dateKey);

    // The answer object of a response; any other answer raises LearningFailure (or PlainFailure for
    // a 2xx answer that is not an object).
    static Json answerOf(const HttpResponse &response);

    struct Limits
    {
        std::chrono::milliseconds connect{20'000};
        std::chrono::milliseconds receive{90'000};
        // Longest time a request may take in all, however its body trickles in.
        std::chrono::milliseconds total{120'000};
    };
    static Limits limits();
    static void setLimits(Limits limits);
};

} // namespace zefamo
