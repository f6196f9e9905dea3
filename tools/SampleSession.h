#pragma once

// The sample session of the tools that show the client with the demo portal's data: a secure store
// kept in memory (the user's keychain is never touched), sign-in, and waiting on the event loop.

#include "base/SecureStore.h"
#include "server/ApiClient.h"
#include "server/Session.h"

#include <QEventLoop>
#include <QMap>
#include <QTimer>

namespace sample {

// Keeps the sample session in memory: rendering never touches the user's keychain.
class SessionOnlyStore : public zefamo::SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QMap<QString, QString> m_values;
};

inline void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool signIn(const QString &user)
{
    bool done = false, ok = false;
    auto flow = [&]() -> QCoro::Task<> {
        try {
            const zefamo::Json answer = co_await zefamo::ApiClient().login(user, QStringLiteral("zefa1234"));
            co_await zefamo::Session::save(zefamo::jsonTextOr(answer["token"]), answer["user"]);
            ok = true;
        } catch (const std::exception &e) {
            qWarning("sign-in failed: %s", e.what());
        }
        done = true;
    };
    auto task = flow();
    while (!done)
        wait(20);
    return ok;
}

} // namespace sample
