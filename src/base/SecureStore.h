#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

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
};

// QtKeychain: Credential Manager on Windows, Secret Service on Linux, Keychain on macOS.
class KeychainStore : public SecureStore
{
public:
    explicit KeychainStore(QString service);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

} // namespace zefamo
