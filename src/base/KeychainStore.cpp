#include "SecureStore.h"

#include "Failures.h"
#include "base/Logging.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#ifdef ZEFAMO_SECRET_SERVICE
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace zefamo {

namespace {

QCoro::Task<> runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

// The library's own explanation (in English, naming D-Bus or the collection) goes to the log; the
// student reads that the system's store could not be used.
PlainFailure storeFailure(const QKeychain::Job &job)
{
    qCWarning(lcSession).noquote() << "secure store failure:" << int(job.error()) << job.errorString();
    return PlainFailure(SecureStore::unavailableMessage);
}

#ifdef ZEFAMO_SECRET_SERVICE
// Whether the Secret Service still holds, in a locked collection, the entry the keychain library
// stores for `service` and `key`. The library removes only unlocked entries and reports success when
// the entry sits in a locked collection (libsecret skips locked items and says nothing of them), so
// its word is checked here. Searching needs no unlock and starts no service. No Secret Service on the
// bus means another backend answered, whose word stands; any other failure of the search is the
// store's failure. An unlocked leftover (the library wrote through another backend) is only logged.
QCoro::Task<bool> secretServiceStillHolds(QString service, QString key)
{
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search.setAutoStartService(false);
    using Attributes = QMap<QString, QString>;
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    const Attributes attributes{{QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain")},
                                {QStringLiteral("server"), service},
                                {QStringLiteral("user"), key}};
    search << QVariant::fromValue(attributes);
    // Within the store's own time limit.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(search, 5000));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError()) {
        const QDBusError::ErrorType type = reply.error().type();
        if (type == QDBusError::ServiceUnknown || type == QDBusError::Disconnected)
            co_return false;
        qCWarning(lcSession).noquote()
            << "secure store failure: the Secret Service could not be searched:" << reply.error().name();
        throw PlainFailure(SecureStore::unavailableMessage);
    }
    if (!reply.argumentAt<0>().isEmpty())
        qCWarning(lcSession) << "the Secret Service holds an unlocked entry the keychain library left";
    co_return !reply.argumentAt<1>().isEmpty();
}
#endif

} // namespace

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw storeFailure(job);
    co_return job.textData();
}

QCoro::Task<> KeychainStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError)
        throw storeFailure(job);
}

QCoro::Task<> KeychainStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw storeFailure(job);
#ifdef ZEFAMO_SECRET_SERVICE
    if (co_await secretServiceStillHolds(m_service, key)) {
        qCWarning(lcSession) << "secure store failure: the entry is reported removed but is still stored"
                                " (its collection is locked)";
        throw PlainFailure(SecureStore::unavailableMessage);
    }
#endif
}

} // namespace zefamo
