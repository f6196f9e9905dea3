/*
 * Leads a student through three steps held in m_step: account details (0), the SMS code (1) and
 * the new password (2). Each step's method checks the input, raises busy and starts a coroutine
 * that posts through request() and changes the step from the result. The challenge id from the
 * first answer ties the later requests together, and the reset also needs the code that the second
 * one confirmed. A one-second timer drives the countdowns. After an await, the coroutines first
 * check that the page still exists and is not closed.
 */
#include "PasswordRecoveryPage.h"

#include "base/AppConfig.h"
#include "base/Navigator.h"
#include "frame/ShowToastError.h"
#include "persian/DateHelper.h"
#include "server/HttpExchange.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <cmath>

namespace zefamo {

namespace {
// Shared by all pages of this class; a change applies to requests started after it.
std::chrono::milliseconds g_requestLimit = std::chrono::seconds(30);

const QRegularExpression &mobilePattern()
{
    // 09 and nine more digits, eleven in all. Only 0 to 9 match, so the text must go through
    // digits() first.
    static const QRegularExpression pattern(QStringLiteral("^09[0-9]{9}$"));
    return pattern;
}

const QRegularExpression &codePattern()
{
    // The code stays text from here to the server, so a leading zero, as in 004512, is kept.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{6}$"));
    return pattern;
}
} // namespace

PasswordRecoveryPage::PasswordRecoveryPage(QObject *parent) : QObject(parent) {}

PasswordRecoveryPage::~PasswordRecoveryPage()
{
    // The pointer is null when no timer runs, and deleting null does nothing.
    delete m_timer.data();
}

void PasswordRecoveryPage::setRequestLimit(std::chrono::milliseconds limit)
{
    g_requestLimit = limit;
}

// Writes the five setters with one body. They share the signal fieldsChanged and send it only when
// the value differs, which keeps a two-way QML binding from going round in circles.
#define ZEFAMO_FIELD_SETTER(Name, member)                                                                    \
    void PasswordRecoveryPage::Name(const QString &value)                                                    \
    {                                                                                                        \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        Q_EMIT fieldsChanged();                                                                              \
    }
ZEFAMO_FIELD_SETTER(setUserName, m_userName)
ZEFAMO_FIELD_SETTER(setMobile, m_mobile)
ZEFAMO_FIELD_SETTER(setCode, m_code)
ZEFAMO_FIELD_SETTER(setNewPassword, m_newPassword)
ZEFAMO_FIELD_SETTER(setRepeatPassword, m_repeatPassword)
#undef ZEFAMO_FIELD_SETTER

QString PasswordRecoveryPage::digits(const QString &text)
{
    // The typed mobile number and code pass through here both when they are checked and when they
    // are sent, so the server gets the form that was checked.
    return DateHelper::englishDigits(QStringView(text).trimmed());
}

QString PasswordRecoveryPage::validity(int seconds)
{
    // Only the seconds are padded: 125 becomes 2:05 and 59 becomes 0:59, in Persian digits.
    return DateHelper::persianDigits(
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

int PasswordRecoveryPage::remaining(const std::optional<Clock::TimePoint> &moment) const
{
    if (!moment)
        return 0;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(*moment - Clock::current().now()).count();
    if (ms < 1)
        return 0;
    // Rounds up, so 1 ms left still counts as 1 second and 1001 ms as 2. Zero therefore means that
    // the moment has really passed or was never set, and callers can use it as a test.
    return int((ms + 999) / 1000);
}

QString PasswordRecoveryPage::stepLine() const
{
    // The step counts from 0 inside and from 1 on the screen.
    return QStringLiteral("مرحله %1 از ۳").arg(DateHelper::persianDigits(QString::number(m_step + 1)));
}

QString PasswordRecoveryPage::stepTitle() const
{
    switch (m_step) {
    case 0:
        return QStringLiteral("اطلاعات حساب");
    case 1:
        return QStringLiteral("تأیید شماره موبایل");
    default:
        return QStringLiteral("انتخاب رمز جدید");
    }
}

QString PasswordRecoveryPage::sentToText() const
{
    // A number such as 0912***4567 is isolated left to right, or the Persian line reorders its parts.
    if (m_maskedMobile)
        return QStringLiteral("کد ارسال‌شده به ") + QChar(0x2066) + *m_maskedMobile +
               QChar(0x2069);
    return QStringLiteral("کد ارسال‌شده به شماره ثبت‌شده");
}

QString PasswordRecoveryPage::validityText() const
{
    // Read once, so the test and the text use the same number even if the clock moves between
    // them.
    const int seconds = validSeconds();
    return seconds == 0 ? codeExpiredMessage : QStringLiteral("اعتبار کد: ") + validity(seconds);
}

QString PasswordRecoveryPage::sendButtonText() const
{
    const int seconds = resendSeconds();
    return seconds == 0 ? QStringLiteral("ارسال کد تأیید")
                        : QStringLiteral("ارسال کد %1 ثانیه دیگر")
                              .arg(DateHelper::persianDigits(QString::number(seconds)));
}

QString PasswordRecoveryPage::resendButtonText() const
{
    const int seconds = resendSeconds();
    return seconds == 0 ? QStringLiteral("ارسال دوباره کد")
                        : QStringLiteral("ارسال مجدد %1 ثانیه دیگر")
                              .arg(DateHelper::persianDigits(QString::number(seconds)));
}

QVariantMap PasswordRecoveryPage::texts() const
{
    return {{QStringLiteral("title"), QStringLiteral("بازیابی رمز عبور")},
            {QStringLiteral("intro"),
             QStringLiteral("نام کاربری و شماره موبایلی را وارد کنید که برای حساب شما ثبت شده است.")},
            {QStringLiteral("userName"), QStringLiteral("نام کاربری")},
            {QStringLiteral("mobile"), QStringLiteral("شماره موبایل")},
            {QStringLiteral("spam"),
             QStringLiteral("اگر پیامک را ندیدید، پوشهٔ هرزنامه (Spam) گوشی را هم بررسی کنید.")},
            {QStringLiteral("code"), QStringLiteral("کد پیامک")},
            {QStringLiteral("verify"), QStringLiteral("تأیید کد و ادامه")},
            {QStringLiteral("editAccount"), QStringLiteral("ویرایش اطلاعات حساب")},
            {QStringLiteral("newPassword"), QStringLiteral("رمز جدید (حداقل ۶ کاراکتر)")},
            {QStringLiteral("repeat"), QStringLiteral("تکرار رمز جدید")},
            {QStringLiteral("show"), QStringLiteral("نمایش رمز")},
            {QStringLiteral("hide"), QStringLiteral("پنهان کردن رمز")},
            {QStringLiteral("save"), QStringLiteral("ذخیره رمز و بازگشت به ورود")},
            {QStringLiteral("icon"), QStringLiteral("بازیابی رمز")},
            {QStringLiteral("codeCount"), QStringLiteral("تعداد رقم‌های کد")}};
}

void PasswordRecoveryPage::toggleObscure()
{
    m_obscure = !m_obscure;
    Q_EMIT changed();
}

void PasswordRecoveryPage::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void PasswordRecoveryPage::clearPasswords()
{
    // Both are emptied directly and announced by one signal; the setters would send up to two.
    m_newPassword.clear();
    m_repeatPassword.clear();
    Q_EMIT fieldsChanged();
}

nlohmann::ordered_json PasswordRecoveryPage::challenge() const
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // verifyCode() and resetPassword() have already made sure that there is an id, so the empty
    // text is only a fallback. The name and mobile come from the fields again and should match
    // those the code was sent for; back() drops the id when the student returns to edit them.
    body["challengeId"] = toStd(m_challengeId.value_or(QString()));
    body["accountType"] = "student";
    body["userName"] = toStd(m_userName.trimmed());
    body["mobile"] = toStd(digits(m_mobile));
    return body;
}

void PasswordRecoveryPage::startTimer()
{
    // The old timer goes first, so a restart never leaves two ticking. On a closed page none is
    // started.
    delete m_timer.data();
    if (m_closed)
        return;
    m_timer = Clock::current().start(std::chrono::seconds(1), true, this, [this] { tick(); });
}

void PasswordRecoveryPage::tick()
{
    if (m_closed) {
        delete m_timer.data();
        return;
    }
    // An expired code sends the student back from the password step to the code step and empties
    // the entries. It waits while a request is running, so that a reset on its way is settled by
    // its own answer.
    if (m_step == 2 && validSeconds() == 0 && !m_busy) {
        m_step = 1;
        m_verifiedCode.reset();
        m_code.clear();
        clearPasswords();
    }
    Q_EMIT changed();
    // With both countdowns at zero there is nothing left to update. Step 2 is left out because it
    // can only stand here expired while busy, and a later tick must still move it back if the
    // request leaves it there.
    if (validSeconds() == 0 && resendSeconds() == 0 && m_step != 2)
        delete m_timer.data();
}

// The endpoint and body are taken by value so that they live in the coroutine's own frame across
// the await. It returns the answer's object for a success and throws a PlainFailure with a text
// for the student otherwise.
QCoro::Task<Json> PasswordRecoveryPage::request(QString endpoint, nlohmann::ordered_json body)
{
    QPointer<PasswordRecoveryPage> self(this);
    const QString url = AppConfig::apiBaseUrl() + QStringLiteral("/api/auth/password-recovery/") + endpoint;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    HttpLimits limits;
    limits.whole = g_requestLimit;
    HttpResponse response;
    try {
        auto answer = co_await httpExchange(request, "POST", QByteArray::fromStdString(body.dump()), limits);
        response = std::move(answer);
    } catch (const TransportFailure &failure) {
        // A timeout gets its own message; all other transport failures share one.
        throw PlainFailure(failure.kind == u"TimeoutError" ? timeoutMessage : connectionMessage);
    }
    Answer answer = answerOf(response);
    if (!answer.failure)
        co_return std::move(answer.object);
    // A refusal may name a wait. With 90, for example, the send buttons count down from 90 seconds
    // although no code was sent. Zero or less changes nothing, and self is tested before m_closed
    // because reading a member of a destroyed page is not allowed.
    if (answer.wait && *answer.wait > 0 && self && !m_closed) {
        m_resendAt = Clock::current().now() + std::chrono::seconds(*answer.wait);
        Q_EMIT changed();
        startTimer();
    }
    throw PlainFailure(*answer.failure);
}

void PasswordRecoveryPage::sendCode()
{
    // The first send and a repeat both come through here, so the countdown holds back both.
    if (m_busy || resendSeconds() != 0)
        return;
    const QString name = m_userName.trimmed();
    // The trimmed name must have 1 to 120 characters.
    if (name.isEmpty() || name.size() > 120 || !mobilePattern().match(digits(m_mobile)).hasMatch()) {
        ShowToastError::showUnSuccess(invalidAccountMessage, this);
        return;
    }
    Q_EMIT focusReleased();
    setBusy(true);
    runSendCode();
}

QCoro::Task<> PasswordRecoveryPage::runSendCode()
{
    QPointer<PasswordRecoveryPage> self(this);
    try {
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["accountType"] = "student";
        body["userName"] = toStd(m_userName.trimmed());
        body["mobile"] = toStd(digits(m_mobile));
        const Json answer = co_await request(QStringLiteral("send-code"), std::move(body));
        if (!self || m_closed)
            co_return;
        const auto id = jsonText(jsonMember(answer, "challengeId"));
        // Thrown before any member is changed, so the page stays on its step with its earlier
        // challenge, if there is one.
        if (!id || id->isEmpty())
            throw PlainFailure(noChallengeMessage);
        // A field that is missing, is not a number or gives no usable wait counts as 300 seconds,
        // shown as 5:00. A number written as text, such as "60", also gets 300.
        const auto seconds = [&answer](const char *key) {
            const Json &value = jsonMember(answer, key);
            const auto n = value.is_number() ? retryAfter(value, {}) : std::nullopt;
            return std::chrono::seconds(n.value_or(300));
        };
        // Both countdowns start from this one moment, taken after the answer came, so the time the
        // request took is not counted off.
        const Clock::TimePoint now = Clock::current().now();
        m_challengeId = *id;
        m_maskedMobile = jsonText(jsonMember(answer, "maskedMobile"));
        m_validUntil = now + seconds("expiresInSeconds");
        m_resendAt = now + seconds("retryAfterSeconds");
        // A new challenge makes the earlier confirmed code and the typed entries useless. The code
        // field is emptied before clearPasswords(), whose signal then announces all the emptied
        // fields together.
        m_verifiedCode.reset();
        m_code.clear();
        m_step = 1;
        clearPasswords();
        Q_EMIT changed();
        startTimer();
        ShowToastError::showSuccess(codeSentMessage, this);
    } catch (const std::exception &failure) {
        ShowToastError::showError(failure, self && !m_closed ? self.data() : nullptr);
    }
    if (self && !m_closed)
        setBusy(false);
}

void PasswordRecoveryPage::verifyCode()
{
    if (m_busy || !m_challengeId)
        return;
    // Checked here as well as on the server, which saves a request that would come too late.
    if (validSeconds() == 0) {
        ShowToastError::showUnSuccess(codeExpiredMessage, this);
        return;
    }
    if (!codePattern().match(digits(m_code)).hasMatch()) {
        ShowToastError::showUnSuccess(codeFormatMessage, this);
        return;
    }
    Q_EMIT focusReleased();
    setBusy(true);
    runVerifyCode();
}

QCoro::Task<> PasswordRecoveryPage::runVerifyCode()
{
    QPointer<PasswordRecoveryPage> self(this);
    try {
        // Copied before the await, so the code remembered as confirmed is the one the server saw,
        // even if the field is edited meanwhile.
        const QString code = digits(m_code);
        nlohmann::ordered_json body = challenge();
        body["code"] = toStd(code);
        const Json answer = co_await request(QStringLiteral("verify-code"), std::move(body));
        // The content does not matter: request() throws on a failure, so getting here means that
        // the code was accepted.
        Q_UNUSED(answer);
        if (!self || m_closed)
            co_return;
        m_verifiedCode = code;
        m_step = 2;
        Q_EMIT changed();
        // The timer may have stopped during the request if both countdowns ended. Without a
        // restart, nothing would take an expired password step back to the code step.
        startTimer();
    } catch (const std::exception &failure) {
        ShowToastError::showError(failure, self && !m_closed ? self.data() : nullptr);
    }
    if (self && !m_closed)
        setBusy(false);
}

void PasswordRecoveryPage::resetPassword()
{
    if (m_busy || !m_challengeId || !m_verifiedCode)
        return;
    // The last tick can be up to a second old, so the expiry is tested again at the press of the
    // button.
    if (validSeconds() == 0) {
        m_step = 1;
        m_verifiedCode.reset();
        clearPasswords();
        Q_EMIT changed();
        ShowToastError::showUnSuccess(codeExpiredMessage, this);
        return;
    }
    if (m_newPassword.size() < 6 || m_newPassword.size() > 256) {
        ShowToastError::showUnSuccess(passwordLengthMessage, this);
        return;
    }
    if (m_repeatPassword != m_newPassword) {
        ShowToastError::showUnSuccess(repeatMismatchMessage, this);
        return;
    }
    Q_EMIT focusReleased();
    setBusy(true);
    runResetPassword();
}

QCoro::Task<> PasswordRecoveryPage::runResetPassword()
{
    QPointer<PasswordRecoveryPage> self(this);
    try {
        nlohmann::ordered_json body = challenge();
        // Sends the confirmed code, not the field's present text. resetPassword() has checked that
        // it is set.
        body["code"] = toStd(*m_verifiedCode);
        body["newPassword"] = toStd(m_newPassword);
        const Json answer = co_await request(QStringLiteral("reset"), std::move(body));
        if (!self || m_closed)
            co_return;
        ShowToastError::showSuccess(jsonMessage(jsonMember(answer, "message")).value_or(resetDoneMessage),
                                    this);
        // close() can lead to the page's destruction, so the coroutine ends right after it and
        // busy stays raised.
        close(true);
        co_return;
    } catch (const std::exception &failure) {
        // After a failed reset, a lost connection included, the code has to be confirmed again.
        // The challenge id and the typed code are kept, so the student can do that without a new
        // message.
        if (self && !m_closed) {
            m_step = 1;
            m_verifiedCode.reset();
            clearPasswords();
            Q_EMIT changed();
        }
        ShowToastError::showError(failure, self && !m_closed ? self.data() : nullptr);
    }
    if (self && !m_closed)
        setBusy(false);
}

void PasswordRecoveryPage::back()
{
    if (m_busy)
        return;
    if (m_step == 0) {
        close(false);
        return;
    }
    // From the password step this keeps the challenge and the typed code; from the code step it
    // drops both. m_resendAt is left alone in either case, so going back does not shorten the wait
    // for another code.
    --m_step;
    m_verifiedCode.reset();
    m_newPassword.clear();
    m_repeatPassword.clear();
    if (m_step == 0) {
        m_challengeId.reset();
        m_validUntil.reset();
        m_code.clear();
    }
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
}

void PasswordRecoveryPage::close(bool reset)
{
    if (m_closed)
        return;
    // Set before the signal, so a second close() during it returns at once and a pending coroutine
    // finds the page closed.
    m_closed = true;
    delete m_timer.data();
    // A listener of closed() may destroy the page, in which case there is nothing left to pop.
    QPointer<PasswordRecoveryPage> self(this);
    Q_EMIT closed(reset);
    if (!self)
        return;
    // An empty result reads as false on the login screen, so only a finished reset clears the
    // password there.
    StudentApp::studentNavigatorKey().popWithResult(reset ? QVariant(true) : QVariant());
}

} // namespace zefamo
