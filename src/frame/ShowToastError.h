#pragma once

#include <QString>
#include <exception>

class QObject;

namespace zefamo {

// The one way a screen tells the student of a failure or a success.
class ShowToastError
{
public:
    static inline const QString unexpectedMessage = QStringLiteral("کار انجام نشد؛ دوباره تلاش کنید.");

    // `screen` is the asking screen; a screen that is gone (null) shows nothing.
    static void showError(const std::exception &failure, const QObject *screen);
    // What the student reads of a failure, in a toast or a placeholder: a failure of the client's
    // own without the generic "Exception: " prefix; anything else (a library's or the system's
    // English text, which goes to the log) as unexpectedMessage.
    static QString studentText(const std::exception &failure);
    static void showError(const std::exception_ptr &failure, const QObject *screen);
    static void showUnSuccess(QString text, const QObject *screen);
    static void showSuccess(const QString &text, const QObject *screen);

    // Forgets the last failure (for a fresh start in tests).
    static void resetMemory();
};

} // namespace zefamo
