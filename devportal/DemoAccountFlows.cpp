/*
 * Answers the account requests of the demo institute from memory: changing a password, recovering
 * a forgotten one and checking for an update. Recovery runs through three calls that share
 * m_challenges: sending a code creates a challenge, verifying marks it, and resetting accepts a
 * marked challenge and then removes it. The client repeats the challenge id, mobile and code at
 * the last step, so they are compared again there. Password changes are written to the stored
 * account, and refusals go back as a status with a Persian message.
 */
#include "DemoInstitute.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <QUuid>

using nlohmann::json;

namespace {
std::string s(const QString &text)
{
    return text.toStdString();
}

// A missing key, a value that isn't a string and a body that isn't an object all read as an empty
// string, so the callers' checks cover them too: {"code": 123456} gives an empty code.
QString field(const json &body, const char *key)
{
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return {};
    return QString::fromStdString(body[key].get<std::string>());
}
} // namespace

// Handlers receive their account as const, so writes go through this lookup. The pointer leads
// into m_accounts and is null for an unknown id.
DemoInstitute::Account *DemoInstitute::mutableAccount(qint64 userId)
{
    for (Account &a : m_accounts) {
        if (a.userId == userId)
            return &a;
    }
    return nullptr;
}

// The account has to be one of m_accounts, since its stored copy is used directly. The current
// password is checked first, so a wrong one is reported even when the new one is also too short.
DemoAnswer DemoInstitute::changePassword(const Account &a, const json &body)
{
    const QString current = field(body, "currentPassword");
    const QString next = field(body, "newPassword");
    Account *stored = mutableAccount(a.userId);
    if (current != stored->password)
        return DemoAnswer::message(400, QStringLiteral("رمز عبور فعلی درست نیست."));
    if (next.size() < 6)
        return DemoAnswer::message(
            400, QStringLiteral("رمز جدید باید دست‌کم ۶ کاراکتر باشد."));
    if (next == current)
        return DemoAnswer::message(400, QStringLiteral("رمز جدید با رمز فعلی یکسان است."));
    stored->password = next;
    return DemoAnswer::ok(json{{"message", "رمز عبور با موفقیت تغییر کرد."}});
}

// The checks run from form to account to waiting time, and nothing is stored until all have
// passed. A refused request therefore doesn't restart the wait.
DemoAnswer DemoInstitute::sendRecoveryCode(const json &body)
{
    const QString userName = field(body, "userName").trimmed();
    const QString mobile = field(body, "mobile");
    if (field(body, "accountType") != u"student")
        return DemoAnswer::message(400, QStringLiteral("نوع حساب معتبر نیست."));
    // 09 and nine more digits, eleven in all. Being static, the pattern is compiled once.
    static const QRegularExpression mobilePattern(QStringLiteral("^09\\d{9}$"));
    if (userName.isEmpty() || !mobilePattern.match(mobile).hasMatch())
        return DemoAnswer::message(400, QStringLiteral("نام کاربری یا شماره موبایل معتبر نیست."));

    const Account *match = nullptr;
    for (const Account &a : m_accounts) {
        if (!a.userName.isEmpty() && a.userName.compare(userName, Qt::CaseInsensitive) == 0 &&
            a.role == u"Student")
            match = &a;
    }
    // An unknown user name and a wrong mobile get the same answer, so it doesn't tell which of
    // them was wrong.
    if (!match || match->mobile != mobile)
        return DemoAnswer::message(404, QStringLiteral("حسابی با این نام کاربری و شماره موبایل پیدا نشد."));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Invalid when this account hasn't been sent a code yet, which lets the first request through
    // without a wait.
    const QDateTime last = m_lastCodeSent.value(match->userId);
    if (last.isValid()) {
        // What is left of the gap: with 120 seconds set and the last code sent 50 seconds ago, 70
        // remain. The client gets this number in the body and in the Retry-After header.
        const qint64 wait = m_settings.resendAfterSeconds - last.secsTo(now);
        if (wait > 0) {
            DemoAnswer answer{
                429,
                json{{"message", "لطفاً کمی صبر کنید و دوباره کد بگیرید."}, {"retryAfterSeconds", wait}},
                {},
                "application/json; charset=utf-8",
                {}};
            answer.headers.append({"Retry-After", QByteArray::number(wait)});
            return answer;
        }
    }
    Challenge challenge;
    challenge.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    challenge.userId = match->userId;
    challenge.mobile = mobile;
    // Drawn from 0 to 999,999 and padded to six digits, so 42 becomes "000042". The code stays
    // text because a number would lose the zeros.
    challenge.code =
        QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    challenge.expiresAt = now.addSecs(m_settings.codeLifetimeSeconds);
    m_challenges.insert(challenge.id, challenge);
    m_lastCodeSent.insert(match->userId, now);
    m_lastCode = challenge.code;
    // Keyed by the lower-case user name, so a lookup has to lower its key as well.
    m_lastCodes.insert(match->userName.toLower(), challenge.code);
    QTextStream(stdout) << "SMS to " << mobile << ": recovery code " << challenge.code << " (valid "
                        << m_settings.codeLifetimeSeconds << " s)\n";
    const QString masked = mobile.left(4) + QStringLiteral("***") + mobile.right(4);
    return DemoAnswer::ok(json{{"challengeId", s(challenge.id)},
                               {"maskedMobile", s(masked)},
                               {"expiresInSeconds", m_settings.codeLifetimeSeconds},
                               {"retryAfterSeconds", m_settings.resendAfterSeconds}});
}

// Checked in order: challenge and mobile, expiry, attempts, code. Success only marks the
// challenge, and the password is changed by resetPassword.
DemoAnswer DemoInstitute::verifyRecoveryCode(const json &body)
{
    auto it = m_challenges.find(field(body, "challengeId"));
    if (it == m_challenges.end() || field(body, "mobile") != it->mobile)
        return DemoAnswer::message(400, QStringLiteral("درخواست بازیابی معتبر نیست؛ دوباره کد بگیرید."));
    if (QDateTime::currentDateTimeUtc() > it->expiresAt)
        return DemoAnswer::message(400, QStringLiteral("کد منقضی شده است."));
    // Tested before the code is compared: after five wrong codes even the right one is refused,
    // and a new challenge is needed.
    if (it->attempts >= 5)
        return DemoAnswer::message(
            429,
            QStringLiteral(
                "تعداد تلاش‌ها بیش از حد مجاز است؛ دوباره کد بگیرید."));
    if (field(body, "code") != it->code) {
        ++it->attempts;
        return DemoAnswer::message(400, QStringLiteral("کد وارد شده درست نیست."));
    }
    it->verified = true;
    return DemoAnswer::ok(json{{"message", "کد تأیید شد."}});
}

// Needs a challenge that verifyRecoveryCode has marked. A password of the wrong length leaves it
// in place, so the client can try again with another until it expires.
DemoAnswer DemoInstitute::resetPassword(const json &body)
{
    auto it = m_challenges.find(field(body, "challengeId"));
    if (it == m_challenges.end() || !it->verified || field(body, "code") != it->code ||
        field(body, "mobile") != it->mobile)
        return DemoAnswer::message(400, QStringLiteral("درخواست بازیابی معتبر نیست؛ دوباره کد بگیرید."));
    if (QDateTime::currentDateTimeUtc() > it->expiresAt)
        return DemoAnswer::message(400, QStringLiteral("کد منقضی شده است."));
    const QString next = field(body, "newPassword");
    if (next.size() < 6 || next.size() > 256)
        return DemoAnswer::message(400, QStringLiteral("رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد."));
    Account *stored = mutableAccount(it->userId);
    stored->password = next;
    // Makes the challenge good for one reset. It comes last because erasing ends the use of the
    // iterator, whose userId is read above.
    m_challenges.erase(it);
    return DemoAnswer::ok(json{{"message", "رمز عبور تغییر کرد؛ با رمز جدید وارد شوید."}});
}

DemoAnswer DemoInstitute::updateCheck(const QString &app, const QString &platform, const QString &channel,
                                      int build) const
{
    if (app.isEmpty() || platform.isEmpty() || channel.isEmpty() || build <= 0)
        return DemoAnswer::message(400, QStringLiteral("پارامترهای بررسی نسخه کامل نیست."));
    // Strictly greater: with latest build 12, a client on 11 has an update and one on 12 has none.
    // The remaining fields are filled in either way, so the client has to look at hasUpdate.
    const bool hasUpdate = m_settings.latestBuild > build;
    return DemoAnswer::ok(json{
        {"app", s(app)},
        {"platform", s(platform)},
        {"channel", s(channel)},
        {"hasUpdate", hasUpdate},
        {"latestBuildNumber", m_settings.latestBuild},
        {"minSupportedBuildNumber", m_settings.minSupportedBuild},
        {"latestVersion", s(QStringLiteral("1.%1.0").arg(m_settings.latestBuild))},
        {"title", "نسخهٔ تازهٔ زفامو"},
        {"message",
         build < m_settings.minSupportedBuild
             ? "این نسخه دیگر پشتیبانی نمی‌شود؛ لطفاً نسخهٔ تازه را نصب کنید."
             : "نسخهٔ تازه با بهبودهای کارایی و رفع اشکال آماده است."},
        {"downloadUrl", "https://zefa.ir/student/download"}});
}
