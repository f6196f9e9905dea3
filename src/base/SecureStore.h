#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace QKeychain {
class Job;
}

namespace zefamo {

// The operating system's per-user protected store for secrets (the access token).
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    // What the student reads when the system's store cannot be used (no Secret Service, a locked or
    // missing collection, a refused prompt).
    static inline const QString unavailableMessage = QStringLiteral("حافظهٔ امن سیستم در دسترس نیست.");
    // Nothing when the entry does not exist; a failure of the store raises.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an absent entry is not a failure.
    virtual QCoro::Task<> remove(QString key) = 0;
    // Hands the answers that have already come to their requests, at once, on the calling thread:
    // for a store that works on a thread of its own. A store whose answers come through the event
    // loop has nothing to hand here.
    virtual void deliverAnswered() {}
};

// How a request to the keychain library ended.
struct StoreAnswer
{
    int error = 0;
    QString errorString;
    QString text;
};

// QtKeychain: Credential Manager on Windows, Secret Service on Linux, Keychain on macOS.
class KeychainStore : public SecureStore
{
public:
    explicit KeychainStore(QString service);
    ~KeychainStore() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    void deliverAnswered() override;

private:
    using JobMaker = std::function<QKeychain::Job *(QObject *parent)>;
    // Runs the request `make` builds on the store's own thread; the answer comes back on this one.
    QCoro::Task<StoreAnswer> run(const JobMaker &make);

    QString m_service;
    // Where answers land on the thread that made the store.
    QObject m_hub;
};

} // namespace zefamo
