#pragma once

#include "server/Failures.h"
#include "server/SecureStore.h"

#include <QMap>
#include <QTimer>
#include <coroutine>
#include <memory>

// An in-process secure store for tests that are not about the keychain itself; it counts calls and
// can be told to fail the way the keychain does. Like the system's keychain it answers on a later turn of the event loop, so
// every caller really suspends; a test that needs an answer within the same turn sets `immediate`
// and says why.
class MemorySecureStore : public zefamo::SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        co_await laterTurn();
        if (failReads)
            throw zefamo::PlainFailure(unavailableMessage);
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        co_await laterTurn();
        if (failWrites)
            throw zefamo::PlainFailure(unavailableMessage);
        values.insert(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        ++removes;
        co_await laterTurn();
        values.remove(key);
    }

    QMap<QString, QString> values;
    int reads = 0;
    int writes = 0;
    int removes = 0;
    bool failReads = false;
    bool failWrites = false;
    bool immediate = false;

    ~MemorySecureStore() override { *m_alive = false; }

private:
    // A request still waiting for its turn when a test's store goes away ends as a store failure
    // instead of touching the store.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // Resumes the caller from the event loop (a zero timer), unless `immediate` is set; raises the
    // store's failure if the store went away meanwhile.
    struct LaterTurn
    {
        bool immediate;
        std::shared_ptr<bool> alive;
        bool await_ready() const noexcept { return immediate; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            QTimer::singleShot(0, [handle] { handle.resume(); });
        }
        void await_resume() const
        {
            if (!*alive)
                throw zefamo::PlainFailure(unavailableMessage);
        }
    };
    LaterTurn laterTurn() const { return LaterTurn{immediate, m_alive}; }
};
