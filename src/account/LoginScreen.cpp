/*
 * Keeps the sign-in form's fields and flags and runs the sign-in. login() starts attempt(), which
 * checks the fields, awaits the server, checks the answer, stores the session and only then opens
 * the student shell. A failure on the way becomes a message and the form is freed for another try.
 * Recovery runs on its own page and reports back whether the password was reset.
 */
#include "LoginScreen.h"

#include "base/FrameMarks.h"
#include "base/Logging.h"

#include "base/Failures.h"
#include "base/Routes.h"
#include "frame/ShowToastError.h"
#include "server/ApiClient.h"
#include "server/Session.h"

#include <QPointer>

namespace zefamo {

void LoginScreen::setUserName(const QString &value)
{
    if (m_userName == value)
        return;
    m_userName = value;
    Q_EMIT userNameChanged();
}

void LoginScreen::setPassword(const QString &value)
{
    if (m_password == value)
        return;
    m_password = value;
    Q_EMIT passwordChanged();
}

void LoginScreen::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LoginScreen::toggleObscure()
{
    m_obscure = !m_obscure;
    Q_EMIT obscureChanged();
}

void LoginScreen::login()
{
    if (m_busy)
        return;
    attempt();
}

QCoro::Task<> LoginScreen::attempt()
{
    QPointer<LoginScreen> self(this);
    // Both fields are copied before the first await, so typing during the request changes nothing.
    // Only the user name is trimmed; spaces in a password are sent as typed.
    const QString userName = m_userName.trimmed();
    const QString password = m_password;
    if (userName.isEmpty() || password.isEmpty()) {
        ShowToastError::showUnSuccess(emptyFieldsMessage, this);
        co_return;
    }
    setBusy(true);
    bool signedIn = false;
    try {
        const Json answer = co_await ApiClient().login(userName, password);
        const auto token = jsonText(jsonMember(answer, "token"));
        const Json &user = jsonMember(answer, "user");
        if (!token || user.is_null())
            throw ApiException(invalidAnswerMessage, 500);
        if (!user.is_object())
            throw ApiException(invalidAnswerMessage, 500);
        // The role is checked before Session::save, so an account that is not a student's leaves
        // no stored session.
        if (jsonText(jsonMember(user, "role")) != QStringLiteral("Student"))
            throw ApiException(studentsOnlyMessage, 403);
        co_await Session::save(*token, user);
        signedIn = true;
    } catch (const std::exception &e) {
        ShowToastError::showUnSuccess(ShowToastError::studentText(e), self.data());
    }
    // The screen may have gone during the awaits, and again after the shell opens, hence the two
    // checks before busy is lowered.
    if (!self)
        co_return;
    if (signedIn) {
        Routes::openStudentShell();
        if (!self)
            co_return;
    }
    setBusy(false);
}

LoginScreen::LoginScreen(QObject *parent) : QObject(parent)
{
    qCDebug(lcApp) << "showing LoginScreen";
    FrameMarks::reach("login");
}

void LoginScreen::openRecovery()
{
    if (m_busy)
        return;
    Routes::openPasswordRecovery(this, [this](const QVariant &result) { recoveryClosed(result.toBool()); });
}

void LoginScreen::recoveryClosed(bool reset)
{
    if (reset)
        setPassword(QString());
}

} // namespace zefamo
