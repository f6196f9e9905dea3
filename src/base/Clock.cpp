/*
 * Supplies the current time and timers from one replaceable clock, so that both can be sped up or
 * moved together. Callers go through Clock::current, which gives the installed clock or else the
 * system's. Both clocks here hand out timers built on QTimer; the scaled one shortens the interval
 * first.
 */
#include "Clock.h"

#include <QTimer>
#include <algorithm>

namespace zefamo {

namespace {

// Runs from construction on. The owner is its QObject parent and deletes it, which also ends the
// inner timer.
class SystemClockTimer : public ClockTimer
{
public:
    SystemClockTimer(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                     std::function<void()> action)
        : ClockTimer(owner)
    {
        m_timer.setSingleShot(!repeat);
        m_timer.setInterval(interval);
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

// Not owned: whoever installs a clock must keep it alive until setCurrent replaces it.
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

ScaledClock::ScaledClock(double rate) : m_rate(rate > 0 ? rate : 1), m_origin(SystemClock().now()) {}

Clock::TimePoint ScaledClock::now() const
{
    const auto real = SystemClock().now() - m_origin;
    // Only the time since construction is stretched: at rate 60, two real seconds later the clock
    // reads m_origin plus 120 seconds.
    return m_origin + std::chrono::microseconds(qint64(double(real.count()) * m_rate));
}

ClockTimer *ScaledClock::start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                               std::function<void()> action)
{
    // At rate 60, 1000 ms becomes 16 ms, and 30 ms would become 0 and is raised to 1, since a zero
    // QTimer fires on every pass of the event loop.
    const auto scaled =
        std::chrono::milliseconds(std::max<qint64>(1, qint64(double(interval.count()) / m_rate)));
    return new SystemClockTimer(scaled, repeat, owner, std::move(action));
}

Clock &Clock::current()
{
    return g_clock ? *g_clock : systemClock();
}

QDateTime Clock::nowUtc()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(current().now().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

void Clock::setCurrent(Clock *clock)
{
    g_clock = clock;
}

} // namespace zefamo
