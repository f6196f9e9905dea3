#include "Session.h"

#include "AppPreferences.h"
#include "Failures.h"
#include "SecureStore.h"
#include "app/PrivateFiles.h"
#include "app/AppConfig.h"
#include "app/Clock.h"
#include "app/Logging.h"
#include "persian/IsoDateTime.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QSettings>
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
            read->value = co_await secureStore().read(tokenKey);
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
    co_await secureStore().write(tokenKey, token);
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
    // The early read serves the first reader once; every later one asks the store.
    if (const auto early = std::exchange(g_early, nullptr)) {
        if (!early->done)
            co_await qCoro(early.get(), &EarlyRead::finished);
        if (early->failure)
            std::rethrow_exception(early->failure);
        co_return early->value;
    }
    auto stored = co_await secureStore().read(tokenKey);
    co_return stored;
}

QCoro::Task<bool> Session::ensureValid()
{
    const auto stored = co_await token();
    if (!stored || stored->isEmpty())
        co_return false;

    QSettings &prefs = AppPreferences::store();
    const QVariant signedIn = prefs.value(signedInAtKey);
    if (signedIn.isValid()) {
        if (const auto parsed = IsoDateTime::parse(signedIn.toString())) {
            if (const auto at = parsed->epochMicros()) {
                const std::int64_t age = nowMicros() - *at;
                if (age < validity.count())
                    co_return true;
            }
        }
    }
    qCInfo(lcSession) << "stored session is no longer valid";
    co_await expire();
    co_return false;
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
        if (g_onExpired)
            g_onExpired();
    } catch (...) {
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
    co_await secureStore().remove(tokenKey);
    AppPreferences::clearAccountPreferences(AppPreferences::store());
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
