#pragma once

#include "base/Clock.h"
#include "base/JsonText.h"
#include "server/HttpExchange.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace zefamo {

class ClockTimer;

// Setting a new password without signing in, in three steps: the account's user name and mobile
// (the portal sends an SMS code), the code, and the new password. Talks to the recovery endpoints
// itself and never touches the stored session.
class PasswordRecoveryPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PasswordRecoveryPageLogic)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY fieldsChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString repeatPassword READ repeatPassword WRITE setRepeatPassword NOTIFY fieldsChanged)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool obscure READ obscure NOTIFY changed)
    Q_PROPERTY(int validSeconds READ validSeconds NOTIFY changed)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY changed)
    Q_PROPERTY(QString stepLine READ stepLine NOTIFY changed)
    Q_PROPERTY(QString stepTitle READ stepTitle NOTIFY changed)
    Q_PROPERTY(QString sentToText READ sentToText NOTIFY changed)
    Q_PROPERTY(QString validityText READ validityText NOTIFY changed)
    Q_PROPERTY(QString sendButtonText READ sendButtonText NOTIFY changed)
    Q_PROPERTY(QString resendButtonText READ resendButtonText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // The platform's own back action (Escape, Alt+Left, the mouse's back button) closes the page
    // from any step, but not while a request runs.
    Q_PROPERTY(bool backAllowed READ backAllowed NOTIFY changed)
public:
    static inline const QString invalidAccountMessage = QStringLiteral(
        "نام کاربری و شماره موبایل ثبت‌شده را درست وارد کنید.");
    static inline const QString timeoutMessage = QStringLiteral("پاسخ سرور طول کشید. دوباره تلاش کنید.");
    static inline const QString connectionMessage =
        QStringLiteral("مشکل در ارتباط با سرور. اتصال اینترنت را بررسی کنید.");
    static inline const QString requestFailedMessage = QStringLiteral("درخواست انجام نشد. دوباره تلاش کنید.");
    static inline const QString noChallengeMessage = QStringLiteral("شناسه درخواست از سرور دریافت نشد.");
    static inline const QString codeSentMessage = QStringLiteral("کد بازیابی ارسال شد.");
    static inline const QString codeExpiredMessage = QStringLiteral("کد منقضی شده است؛ دوباره کد بگیرید.");
    static inline const QString codeFormatMessage = QStringLiteral("کد ۶ رقمی را وارد کنید.");
    static inline const QString passwordLengthMessage =
        QStringLiteral("رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.");
    static inline const QString repeatMismatchMessage = QStringLiteral("تکرار رمز جدید یکسان نیست.");
    static inline const QString resetDoneMessage =
        QStringLiteral("رمز عبور تغییر کرد؛ با رمز جدید وارد شوید.");

    explicit PasswordRecoveryPage(QObject *parent = nullptr);
    ~PasswordRecoveryPage() override;

    QString userName() const { return m_userName; }
    void setUserName(const QString &value);
    QString mobile() const { return m_mobile; }
    void setMobile(const QString &value);
    QString code() const { return m_code; }
    void setCode(const QString &value);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &value);
    QString repeatPassword() const { return m_repeatPassword; }
    void setRepeatPassword(const QString &value);

    int step() const { return m_step; }
    bool busy() const { return m_busy; }
    bool obscure() const { return m_obscure; }
    bool backAllowed() const { return !m_busy; }
    int validSeconds() const { return remaining(m_validUntil); }
    int resendSeconds() const { return remaining(m_resendAt); }
    std::optional<QString> challengeId() const { return m_challengeId; }
    std::optional<QString> verifiedCode() const { return m_verifiedCode; }

    QString stepLine() const;
    QString stepTitle() const;
    QString sentToText() const;
    QString validityText() const;
    QString sendButtonText() const;
    QString resendButtonText() const;
    QVariantMap texts() const;

    // The text trimmed, with Persian and Arabic-Indic digits written as ASCII digits.
    static QString digits(const QString &text);
    // "m:ss" of a number of seconds.
    static QString validity(int seconds);
    // A retry wait in whole seconds: a JSON number or numeric text, else the header's number.
    static std::optional<qint64> retryAfter(const Json &value, const QByteArray &header);
    // What a recovery response says: its object (empty unless the body is one) on a 2xx status;
    // otherwise the student's message and the wait before a new code may be asked for, if given.
    struct Answer
    {
        Json object;
        std::optional<QString> failure;
        std::optional<qint64> wait;
    };
    static Answer answerOf(const HttpResponse &response);

    // The time allowed for each recovery request's whole answer (30 s; tests make it shorter).
    static void setRequestLimit(std::chrono::milliseconds limit);

    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void verifyCode();
    Q_INVOKABLE void resetPassword();
    // The app bar's back and "ویرایش اطلاعات حساب": one step back, or closes the page at step 0.
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleObscure();

Q_SIGNALS:
    void fieldsChanged();
    void changed();
    // The fields should give up the keyboard focus (a request starts).
    void focusReleased();
    // The page closes; `reset` is true after a successful reset.
    void closed(bool reset);

private:
    QCoro::Task<> runSendCode();
    QCoro::Task<> runVerifyCode();
    QCoro::Task<> runResetPassword();
    // Bodies keep their keys in the order written.
    QCoro::Task<Json> request(QString endpoint, nlohmann::ordered_json body);
    nlohmann::ordered_json challenge() const;
    int remaining(const std::optional<Clock::TimePoint> &moment) const;
    void startTimer();
    void tick();
    void setBusy(bool busy);
    void clearPasswords();
    void close(bool reset);

    QString m_userName;
    QString m_mobile;
    QString m_code;
    QString m_newPassword;
    QString m_repeatPassword;
    int m_step = 0;
    bool m_busy = false;
    bool m_obscure = true;
    bool m_closed = false;
    std::optional<QString> m_challengeId;
    std::optional<QString> m_maskedMobile;
    std::optional<QString> m_verifiedCode;
    std::optional<Clock::TimePoint> m_validUntil;
    std::optional<Clock::TimePoint> m_resendAt;
    QPointer<ClockTimer> m_timer;
};

} // namespace zefamo
