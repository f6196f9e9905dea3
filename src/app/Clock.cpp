/*
 * Supplies the time and timers through a replaceable clock: current() returns the one given to
 * setCurrent(), or else a shared system clock whose timers run on QTimer.
 */
#include "Clock.h"

#include <QTimer>

namespace zefamo {

namespace {

class SystemClockTimer : public ClockTimer
{
public:
    SystemClockTimer(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                     std::function<void()> action)
        : ClockTimer(owner)
    {
        m_timer.setSingleShot(!repeat);
        m_timer.setInterval(interval);
        // With this as the context, the connection ends with the timer object and the action
        // cannot run after it.
        QObject::connect(&m_timer, &QTimer::timeout, this, std::move(action));
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

SystemClock &systemClock()
{
    static SystemClock clock;
    return clock;
}

// Not owned: a clock set here must outlive its use. Null selects the system clock.
Clock *g_clock = nullptr;

} // namespace

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

ClockTimer *SystemClock::start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                               std::function<void()> action)
{
    return new SystemClockTimer(interval, repeat, owner, std::move(action));
}

Clock &Clock::current()
{
    return g_clock ? *g_clock : systemClock();
}

void Clock::setCurrent(Clock *clock)
{
    g_clock = clock;
}

} // namespace zefamo
