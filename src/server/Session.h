#pragma once

#include "JsonText.h"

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

    // Checks the user record first: without numeric "studentId" and "instituteBranchId" nothing is
    // written and the call fails.
    static QCoro::Task<> save(QString token, Json user);
    static QCoro::Task<std::optional<QString>> token();
    // Starts reading the token now (at start-up, while the window loads), for the next token()
    // to take; a save or a clear in between drops it.
    static void readTokenAhead();
    static QCoro::Task<bool> ensureValid();
    // One expiry runs at a time; callers arriving while it runs wait for the same run.
    static QCoro::Task<> expire();
    // Expiry for a request refused with the token it carried: joins a running expiry, and starts
    // one only while that token is still the stored one. A late refusal of a session that has
    // already ended (or been replaced by a new sign-in) ends nothing more.
    static QCoro::Task<> expireFor(QString usedToken);
    static QCoro::Task<> clear();
    static QString displayName();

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
