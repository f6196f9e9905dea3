/*
 * Gives QML a sign-in form: two fields it may write, two flags it may only read, fixed Persian
 * texts and the calls behind the buttons. A button's call changes the state, and each property
 * that can change has its own signal, so a binding is refreshed only for what it shows.
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// Signs a student in with a user name and password.
class LoginScreen : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginScreenLogic)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool obscure READ obscure NOTIFY obscureChanged)

    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString subtitleText READ subtitleText CONSTANT)
    Q_PROPERTY(QString userNameLabel READ userNameLabel CONSTANT)
    Q_PROPERTY(QString passwordLabel READ passwordLabel CONSTANT)
    Q_PROPERTY(QString forgotText READ forgotText CONSTANT)
    Q_PROPERTY(QString submitText READ submitText CONSTANT)
    Q_PROPERTY(QString showPasswordName READ showPasswordName CONSTANT)
    Q_PROPERTY(QString hidePasswordName READ hidePasswordName CONSTANT)
    Q_PROPERTY(QString logoName READ logoName CONSTANT)
public:
    explicit LoginScreen(QObject *parent = nullptr);

    QString userName() const { return m_userName; }
    void setUserName(const QString &value);
    QString password() const { return m_password; }
    void setPassword(const QString &value);
    // True from the moment both fields are found filled until the attempt has ended. Meanwhile
    // login() and openRecovery() return at once, while the fields and toggleObscure() still work.
    bool busy() const { return m_busy; }
    bool obscure() const { return m_obscure; }

    // These texts never change while the program runs, so their properties are CONSTANT and need
    // no signal.
    QString titleText() const { return QStringLiteral("زفامو"); }
    QString subtitleText() const { return QStringLiteral("همراه مسیر یادگیری شما"); }
    QString userNameLabel() const { return QStringLiteral("نام کاربری"); }
    QString passwordLabel() const { return QStringLiteral("رمز عبور"); }
    QString forgotText() const { return QStringLiteral("فراموشی رمز عبور"); }
    QString submitText() const { return QStringLiteral("ورود به حساب"); }
    QString showPasswordName() const { return QStringLiteral("نمایش رمز عبور"); }
    QString hidePasswordName() const { return QStringLiteral("پنهان کردن رمز عبور"); }
    QString logoName() const { return QStringLiteral("نشان زفامو"); }

    static inline const QString emptyFieldsMessage = QStringLiteral("نام کاربری و رمز عبور را وارد کنید");
    // Used when the answer has no token or its user is not an object.
    static inline const QString invalidAnswerMessage = QStringLiteral("پاسخ ورود معتبر نیست");
    // Used when the sign-in worked but the user's role is not exactly Student.
    static inline const QString studentsOnlyMessage = QStringLiteral("این نسخه فقط برای ورود هنرجویان است");

    Q_INVOKABLE void toggleObscure();
    // Runs a sign-in attempt; a request while one runs is dropped.
    Q_INVOKABLE void login();
    // Opens password recovery (nothing while busy).
    Q_INVOKABLE void openRecovery();
    // Called when password recovery closes; `reset` is true when the password was reset.
    Q_INVOKABLE void recoveryClosed(bool reset);

Q_SIGNALS:
    void userNameChanged();
    void passwordChanged();
    void busyChanged();
    void obscureChanged();

private:
    // A coroutine that login() does not wait for, so it must expect the screen to be destroyed
    // before it ends.
    QCoro::Task<> attempt();
    // Private, so QML can read busy but not set it; it signals only when the value really changes.
    void setBusy(bool busy);

    QString m_userName;
    // Kept after a failed attempt so that the student can correct it, and emptied once recovery
    // has reset the password.
    QString m_password;
    bool m_busy = false;
    bool m_obscure = true;
};

} // namespace zefamo
