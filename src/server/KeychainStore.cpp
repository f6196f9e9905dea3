#include "SecureStore.h"

#include "Failures.h"
#include "app/Logging.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace zefamo {

namespace {

QCoro::Task<> runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

PlainFailure storeFailure(const QKeychain::Job &job)
{
    qCWarning(lcSession) << "secure store failure:" << job.error() << job.errorString();
    return PlainFailure(QStringLiteral("خطا در دسترسی به حافظهٔ امن: ") + job.errorString());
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
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw storeFailure(job);
}

} // namespace zefamo
