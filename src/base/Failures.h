#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace zefamo {

// Base of every failure the client raises towards a screen. text() is the failure's text form,
// the one a toast shows.
class Failure : public std::exception
{
public:
    virtual QString text() const = 0;
    const char *what() const noexcept override;

    // Raised because the portal could not be reached (no connection, a time limit, a broken
    // transfer), rather than because it answered with a refusal.
    bool unreachable = false;

private:
    mutable QByteArray m_what;
};

// Failure of the portal client: a message for the student and the HTTP status (0 for transport).
class ApiException : public Failure
{
public:
    ApiException(QString message, int statusCode) : message(std::move(message)), statusCode(statusCode) {}
    QString text() const override { return message; }

    QString message;
    int statusCode;
};

// A failure made from a plain message; its text form carries the generic "Exception: " prefix.
class PlainFailure : public Failure
{
public:
    explicit PlainFailure(QString message) : message(std::move(message)) {}
    QString text() const override { return QStringLiteral("Exception: ") + message; }

    QString message;
};

// Whether a failure says the portal could not be reached.
bool isUnreachable(const std::exception &e);

// Marks a failure as one of an unreachable portal and gives it back, to be thrown.
template <typename F> F unreachableFailure(F failure)
{
    failure.unreachable = true;
    return failure;
}

// The text form of any failure, as a toast would take it.
QString failureText(const std::exception &e);
QString failureText(const std::exception_ptr &e);

} // namespace zefamo
