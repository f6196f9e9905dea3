#pragma once

#include "base/Failures.h"
#include "base/SecureStore.h"

#include <QMap>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// An in-process secure store for tests that are not about the keychain itself; it counts calls and
// can be told to fail the way the keychain does. Like the system's keychain it answers on a later turn of the
// event loop, so every caller really suspends; a test that needs an answer within the same turn sets
// `immediate` and says why.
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
        if (failRemoves)
            throw zefamo::PlainFailure(unavailableMessage);
        values.remove(key);
    }

    QMap<QString, QString> values;
    int reads = 0;
    int writes = 0;
    int removes = 0;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    bool immediate = false;
    // Never answers, as a keychain whose service hangs. Whatever still waits when the store goes
    // (silent, or its turn not yet come) is answered with the store's failure, so no caller is left
    // suspended for ever.
    bool silent = false;

    ~MemorySecureStore() override { abandon(); }

    // The store goes: whatever still waits is answered now with the store's failure.
    void abandon()
    {
        *m_alive = false;
        for (const std::coroutine_handle<> &handle : std::exchange(*m_waiting, {}))
            handle.resume();
    }

private:
    // A request still waiting for its turn when a test's store goes away ends as a store failure
    // instead of touching the store.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<std::vector<std::coroutine_handle<>>> m_waiting =
        std::make_shared<std::vector<std::coroutine_handle<>>>();

    // Resumes the caller from the event loop (a zero timer), unless `immediate` is set; raises the
    // store's failure if the store went away meanwhile.
    struct LaterTurn
    {
        bool immediate;
        bool silent;
        std::shared_ptr<bool> alive;
        std::shared_ptr<std::vector<std::coroutine_handle<>>> waiting;
        bool await_ready() const noexcept { return immediate && !silent; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            waiting->push_back(handle);
            if (silent)
                return;
            QTimer::singleShot(0, [handle, waiting = waiting] {
                // Unless the store went first and answered it already.
                const auto it = std::find(waiting->begin(), waiting->end(), handle);
                if (it == waiting->end())
                    return;
                waiting->erase(it);
                handle.resume();
            });
        }
        void await_resume() const
        {
            if (!*alive)
                throw zefamo::PlainFailure(unavailableMessage);
        }
    };
    LaterTurn laterTurn() const { return LaterTurn{immediate, silent, m_alive, m_waiting}; }
};
