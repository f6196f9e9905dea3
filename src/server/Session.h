#pragma once

#include "base/JsonText.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace zefamo {

class SecureStore;

// The signed-in student's session kept on this machine: the token in the secure store, the
// sign-in moment and identity in the preferences. It owns the single road by which a session ends.
class Session
{
public:
    static constexpr std::chrono::microseconds validity = std::chrono::hours(72);

    static inline const QString tokenKey = QStringLiteral("access_token");
    static inline const QString signedInAtKey = QStringLiteral("signed_in_at_utc");
    static inline const QString studentIdKey = QStringLiteral("student_id");
    static inline const QString branchIdKey = QStringLiteral("branch_id");
    static inline const QString displayNameKey = QStringLiteral("display_name");
    // The origin of the portal that issued the stored session: it is never sent anywhere else.
    static inline const QString originKey = QStringLiteral("session_origin");
    // Set when a sign-out could not remove the token; the removal is tried again at the next start.
    static inline const QString pendingRemovalKey = QStringLiteral("token_removal_pending");
    static inline const QString signOutIncompleteMessage = QStringLiteral(
        "خروج از حساب کامل نشد: حافظهٔ امن سیستم رمز ورود را پاک نکرد. حساب روی این رایانه دیگر باز نمی‌شود و "
        "پاک‌کردن در اجرای بعدی دوباره انجام می‌شود.");
    // The longest wait for one request to the secure store; past it the request fails as the
    // store's failure.
    static constexpr std::chrono::milliseconds storeLimit = std::chrono::seconds(10);

    // Checks the user record first: without numeric "studentId" and "instituteBranchId" nothing is
    // written and the call fails.
    static QCoro::Task<> save(QString token, Json user);
    static QCoro::Task<std::optional<QString>> token();
    // Starts reading the token now (at start-up, while the window loads), for the next token()
    // to take; a save or a clear in between drops it.
    static void readTokenAhead();
    static QCoro::Task<bool> ensureValid();
    // What the start screen may show in its first frame, without waiting: true when the secure store
    // has already answered with this portal's token and its sign-in is fresh, false when it has
    // answered that there is none here. Nothing while the answer is still to come, when the store
    // failed, and when the check has work to do (an outdated session to end, a token left by an
    // incomplete sign-out): ensureValid() then decides. Nothing is changed or consumed.
    static std::optional<bool> knownAtOnce();
    // What ensureValid found: a usable session; none here (no token, or another portal's), with
    // nothing ended; or an outdated one, which it has ended.
    enum class Check
    {
        Valid,
        Missing,
        Ended
    };
    static QCoro::Task<Check> check();
    // One expiry runs at a time; callers arriving while it runs wait for the same run.
    static QCoro::Task<> expire();
    // Expiry for a request refused with the token it carried: joins a running expiry, and starts
    // one only while that token is still the stored one. A late refusal of a session that has
    // already ended (or been replaced by a new sign-in) ends nothing more.
    static QCoro::Task<> expireFor(QString usedToken);
    // Removes the token and the account's preferences. The preferences (the sign-in moment with
    // them) go even when the token's removal fails, so the session cannot come back; the removal is
    // then retried at the next start and the call fails with signOutIncompleteMessage. A session of
    // another portal is left as it is.
    static QCoro::Task<> clear();
    // Retries a token removal that an earlier sign-out could not finish (at start).
    static QCoro::Task<> finishPendingRemoval();
    // Whether the preferences hold this portal's sign-in, younger than the validity (the token is
    // not read): what may be shown before the store has answered.
    static bool signedInHere();
    static QString displayName();
    // The origin (scheme, host and port) of the portal this process speaks to.
    static QString origin();

    static void setOnExpired(std::function<void()> hook);
    static bool hasOnExpired();

    static SecureStore &secureStore();
    // Replaces the secure store for the whole process (nullptr restores the keychain).
    static void setSecureStore(SecureStore *store);
    static QString keychainService();
};

// The chat and learning clients' view of the session.
class ChatSession
{
public:
    static QString chatBaseUrl();
    static QCoro::Task<std::optional<QString>> chatToken();
};

} // namespace zefamo
