#pragma once

#include <coroutine>
#include <utility>

namespace zefamo {

// A one-time opening that one coroutine waits on. Opening it resumes the waiter at once, on the
// opener's stack, where a signal would resume it on a later turn of the event loop: a chain of such
// waits settles in one go. Open it only where the waiter may run at once (never from inside a
// callback of an object the waiter deletes). Opening twice does nothing.
class Gate
{
public:
    bool isOpen() const { return m_open; }

    void open()
    {
        if (m_open)
            return;
        m_open = true;
        // The waiter may end, and this gate with it: nothing of it is touched after.
        if (const auto waiter = std::exchange(m_waiter, nullptr))
            waiter.resume();
    }

    auto operator co_await() noexcept
    {
        struct Awaiter
        {
            Gate &gate;
            bool await_ready() const noexcept { return gate.m_open; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { gate.m_waiter = waiter; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiter;
};

} // namespace zefamo
