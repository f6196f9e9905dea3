/*
 * Keeps text values in the system's credential store, one entry per key under a service name. Each
 * operation builds its job as a local, awaits it through runJob and only then reads its error. A
 * missing entry is an ordinary outcome when reading or removing; other errors are logged and
 * thrown.
 */
#include "SecureStore.h"

#include "Failures.h"
#include "app/Logging.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace zefamo {

namespace {

QCoro::Task<> runJob(QKeychain::Job &job)
{
    // The job is a local in the caller's coroutine frame, so the library must not delete it as
    // well.
    job.setAutoDelete(false);
    // Without a secure store the job fails rather than keeping the value unencrypted.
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
    // Removing an absent key succeeds, so a repeated removal does not throw.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw storeFailure(job);
}

} // namespace zefamo
