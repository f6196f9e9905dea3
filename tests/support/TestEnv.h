#pragma once

#include "FakeClock.h"
#include "MemorySecureStore.h"
#include "RecordingServer.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>

// Everything a client test stands on: a controlled clock, a fresh preferences file, a secure store,
// a recording server on loopback that the client points at, and the expiry hook counting its runs.
class TestEnv
{
public:
    explicit TestEnv(bool tls = false);
    ~TestEnv();

    // Stores a session signed in `age` ago.
    void signIn(const QString &token = QStringLiteral("tok-123"),
                std::chrono::microseconds age = std::chrono::hours(1));
    QSettings &prefs();

    FakeClock clock;
    MemorySecureStore store;
    RecordingServer server;
    QTemporaryDir dir;
    int expiredHookRuns = 0;
};

// The toast on screen now (empty when none); it is closed and forgotten, so the next one shows.
QString takeToast();

// Runs a task to its end on a nested event loop, giving its value or rethrowing its failure.
template <typename T> T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr failure;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*value);
}

inline void runTask(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}
