#include "Session.h"

#include "AppPreferences.h"
#include "OfflineStore.h"
#include "base/AppConfig.h"
#include "base/Clock.h"
#include "base/Failures.h"
#include "base/Gate.h"
#include "base/IsoDateTime.h"
#include "base/Logging.h"
#include "base/PrivateFiles.h"
#include "base/SecureStore.h"

#include <QCoroSignal>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <cmath>
#include <memory>

namespace zefamo {

namespace {

// The expiry that is running, shared by every caller that arrives while it runs.
class PendingExpiry : public QObject
{
    Q_OBJECT
public:
    std::exception_ptr failure;
Q_SIGNALS:
    void finished();
};

std::shared_ptr<PendingExpiry> g_pending;

// The token read early, while the window loads, for the first reader of the token.
class EarlyRead : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::optional<QString> value;
    std::exception_ptr failure;
Q_SIGNALS:
    void finished();
};

std::shared_ptr<EarlyRead> g_early;
std::function<void()> g_onExpired;
SecureStore *g_store = nullptr;

std::optional<std::int64_t> integerOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return std::int64_t(std::trunc(d));
    }
    return std::nullopt;
}

std::int64_t nowMicros()
{
    return Clock::current().now().time_since_epoch().count();
}

void syncOrFail(QSettings &settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw PlainFailure(QStringLiteral("تنظیمات برنامه ذخیره نشد"));
}

// One request to the secure store, against its time limit. The request that runs past it is left to
// finish on its own; its answer is dropped.
class StoreRace : public QObject
{
public:
    bool done = false;
    std::exception_ptr failure;
    // Opened by the answer at once, so that an answer already in settles the whole chain of waits
    // above it in one go (see knownAtOnce); by the time limit on the next turn.
    Gate settled;
};

template <typename T> QCoro::Task<T> withinStoreLimit(QCoro::Task<T> task, const char *what)
{
    auto race = std::make_shared<StoreRace>();
    auto value = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> request, std::shared_ptr<StoreRace> r,
       std::shared_ptr<std::optional<T>> v) -> QCoro::Task<> {
        try {
            T got = co_await std::move(request);
            v->emplace(std::move(got));
        } catch (...) {
            r->failure = std::current_exception();
        }
        r->done = true;
        r->settled.open();
    }(std::move(task), race, value);
    if (!race->done) {
        // The store answers in real time: a clock run faster for measuring gives it as long as ever.
        auto interval = Session::storeLimit;
        if (const auto *scaled = dynamic_cast<const ScaledClock *>(&Clock::current()))
            interval = std::chrono::milliseconds(qint64(double(interval.count()) * scaled->rate()));
        QPointer<ClockTimer> limit = Clock::current().start(interval, false, race.get(), [r = race.get()] {
            // Not from inside the timer's own call: the waiter deletes the timer.
            QMetaObject::invokeMethod(
                r, [r] { r->settled.open(); }, Qt::QueuedConnection);
        });
        co_await race->settled;
        delete limit.data();
    }
    if (!race->done) {
        qCWarning(lcSession) << "the secure store gave no answer in time:" << what;
        throw PlainFailure(SecureStore::unavailableMessage);
    }
    if (race->failure)
        std::rethrow_exception(race->failure);
    co_return std::move(**value);
}

QCoro::Task<bool> asValue(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

QCoro::Task<std::optional<QString>> readToken()
{
    auto value = co_await withinStoreLimit(Session::secureStore().read(Session::tokenKey), "read");
    co_return value;
}

QCoro::Task<> writeToken(QString token)
{
    co_await withinStoreLimit(asValue(Session::secureStore().write(Session::tokenKey, std::move(token))),
                              "write");
}

QCoro::Task<> removeToken()
{
    co_await withinStoreLimit(asValue(Session::secureStore().remove(Session::tokenKey)), "remove");
}

// Whether the stored session (if any) was issued by another portal than this process speaks to.
// Whether the stored sign-in moment is younger than the validity.
bool signInFresh()
{
    const QVariant signedIn = AppPreferences::store().value(Session::signedInAtKey);
    if (!signedIn.isValid())
        return false;
    const auto parsed = IsoDateTime::parse(signedIn.toString());
    if (!parsed)
        return false;
    const auto at = parsed->epochMicros();
    return at && nowMicros() - *at < Session::validity.count();
}

// Whether the stored session names this portal as its issuer.
bool issuedHere()
{
    return AppPreferences::store().value(Session::originKey).toString() == Session::origin();
}

bool storedForOtherOrigin()
{
    const QVariant stored = AppPreferences::store().value(Session::originKey);
    return stored.isValid() && stored.toString() != Session::origin();
}

} // namespace

QString Session::keychainService()
{
    return AppConfig::applicationId();
}

SecureStore &Session::secureStore()
{
    if (g_store)
        return *g_store;
    static KeychainStore keychain(keychainService());
    return keychain;
}

void Session::setSecureStore(SecureStore *store)
{
    g_store = store;
    g_early.reset();
}

void Session::readTokenAhead()
{
    auto early = std::make_shared<EarlyRead>();
    g_early = early;
    [](std::shared_ptr<EarlyRead> read) -> QCoro::Task<> {
        try {
            auto value = co_await readToken();
            read->value = std::move(value);
        } catch (...) {
            read->failure = std::current_exception();
        }
        read->done = true;
        Q_EMIT read->finished();
    }(early);
}

void Session::setOnExpired(std::function<void()> hook)
{
    g_onExpired = std::move(hook);
}

bool Session::hasOnExpired()
{
    return bool(g_onExpired);
}

QCoro::Task<> Session::save(QString token, Json user)
{
    const auto studentId = integerOf(jsonMember(user, "studentId"));
    const auto branchId = integerOf(jsonMember(user, "instituteBranchId"));
    if (!studentId || !branchId)
        throw PlainFailure(QStringLiteral("اطلاعات حساب کاربری در پاسخ ورود کامل نیست"));

    QSettings &prefs = AppPreferences::store();
    g_early.reset();
    co_await writeToken(token);
    // A removal left over from an earlier sign-out would now remove this session's token.
    prefs.remove(pendingRemovalKey);
    prefs.setValue(originKey, origin());
    prefs.setValue(signedInAtKey, formatUtcMicros(nowMicros()));
    prefs.setValue(studentIdKey, qint64(*studentId));
    prefs.setValue(branchIdKey, qint64(*branchId));
    const QString name = jsonTextOr(jsonMember(user, "name"));
    const QString lastName = jsonTextOr(jsonMember(user, "lastName"));
    prefs.setValue(displayNameKey, (name + u' ' + lastName).trimmed());
    syncOrFail(prefs);
}

QCoro::Task<std::optional<QString>> Session::token()
{
    std::optional<QString> stored;
    // The early read serves the first reader once; every later one asks the store.
    if (const auto early = std::exchange(g_early, nullptr)) {
        if (!early->done)
            co_await qCoro(early.get(), &EarlyRead::finished);
        if (early->failure)
            std::rethrow_exception(early->failure);
        stored = early->value;
    } else {
        auto value = co_await readToken();
        stored = std::move(value);
    }
    // A token goes only to the portal that issued it: a session stored for another origin (or
    // stored before sessions named their origin) is not this portal's.
    if (stored && !issuedHere()) {
        qCInfo(lcSession) << "the stored session belongs to another portal; it is not used here";
        co_return std::nullopt;
    }
    co_return stored;
}

std::optional<bool> Session::knownAtOnce()
{
    if (AppPreferences::store().value(pendingRemovalKey).toBool())
        return std::nullopt;
    secureStore().deliverAnswered();
    if (!g_early || !g_early->done || g_early->failure)
        return std::nullopt;
    const std::optional<QString> &stored = g_early->value;
    if (!stored || stored->isEmpty() || !issuedHere())
        return false;
    if (!signInFresh())
        return std::nullopt;
    return true;
}

QCoro::Task<bool> Session::ensureValid()
{
    const Check result = co_await check();
    co_return result == Check::Valid;
}

QCoro::Task<Session::Check> Session::check()
{
    const auto stored = co_await token();
    if (!stored || stored->isEmpty())
        co_return Check::Missing;

    if (signInFresh())
        co_return Check::Valid;
    qCInfo(lcSession) << "stored session is no longer valid";
    co_await expire();
    co_return Check::Ended;
}

QCoro::Task<> Session::expire()
{
    if (auto pending = g_pending) {
        co_await qCoro(pending.get(), &PendingExpiry::finished);
        if (pending->failure)
            std::rethrow_exception(pending->failure);
        co_return;
    }
    auto run = std::make_shared<PendingExpiry>();
    g_pending = run;
    try {
        co_await clear();
    } catch (...) {
        run->failure = std::current_exception();
    }
    // The session cannot come back even when the token's removal failed (the sign-in moment is
    // gone): the student returns to the login screen either way.
    try {
        if (g_onExpired)
            g_onExpired();
    } catch (...) {
        if (!run->failure)
            run->failure = std::current_exception();
    }
    g_pending.reset();
    Q_EMIT run->finished();
    if (run->failure)
        std::rethrow_exception(run->failure);
}

QCoro::Task<> Session::expireFor(QString usedToken)
{
    if (!g_pending) {
        const auto stored = co_await token();
        if (!stored || *stored != usedToken) {
            if (!g_pending)
                co_return;
        }
    }
    co_await expire();
}

QCoro::Task<> Session::clear()
{
    g_early.reset();
    // What the student opened or recorded goes with the session.
    PrivateFiles::removeAll();
    // Another portal's session is not this one's to end.
    if (storedForOtherOrigin())
        co_return;
    // So does what was kept for reading offline.
    const QString offline = OfflineStore::storedAccountFolder();
    OfflineStore::removeAccount(offline);
    bool removed = true;
    try {
        co_await removeToken();
    } catch (const std::exception &e) {
        qCWarning(lcSession).noquote() << "the token could not be removed:" << failureText(e);
        removed = false;
    }
    QSettings &prefs = AppPreferences::store();
    AppPreferences::clearAccountPreferences(prefs);
    // A draft attachment, or an answer kept while the token was being removed, goes too.
    PrivateFiles::removeAll();
    // With no account signed in now, that is every account's offline copies, whatever an earlier
    // sign-out could not remove among them.
    OfflineStore::removeOthers();
    // Until a removal succeeds, the next start tries it again.
    if (!removed) {
        prefs.setValue(pendingRemovalKey, true);
        prefs.sync();
        throw PlainFailure(signOutIncompleteMessage);
    }
}

QCoro::Task<> Session::finishPendingRemoval()
{
    QSettings &prefs = AppPreferences::store();
    if (!prefs.value(pendingRemovalKey).toBool())
        co_return;
    try {
        g_early.reset();
        co_await removeToken();
        prefs.remove(pendingRemovalKey);
        prefs.sync();
        qCInfo(lcSession) << "the token left by an incomplete sign-out is removed";
    } catch (const std::exception &e) {
        qCWarning(lcSession).noquote()
            << "the token left by an incomplete sign-out is still stored:" << failureText(e);
    }
}

QString Session::origin()
{
    const QUrl url(AppConfig::apiBaseUrl().trimmed());
    QString origin = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
    if (url.port() >= 0)
        origin += u':' + QString::number(url.port());
    return origin;
}

bool Session::signedInHere()
{
    const QVariant stored = AppPreferences::store().value(originKey);
    return stored.isValid() && stored.toString() == origin() && signInFresh();
}

QString Session::displayName()
{
    const QVariant v = AppPreferences::store().value(displayNameKey);
    return v.isValid() ? v.toString() : QStringLiteral("هنرجو");
}

QString ChatSession::chatBaseUrl()
{
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    return AppConfig::apiBaseUrl().remove(trailing);
}

QCoro::Task<std::optional<QString>> ChatSession::chatToken()
{
    const bool valid = co_await Session::ensureValid();
    if (!valid)
        co_return std::nullopt;
    auto stored = co_await Session::token();
    co_return stored;
}

} // namespace zefamo

#include "Session.moc"
