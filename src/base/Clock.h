#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>

namespace zefamo {

// A timer started through the clock. Deleting it (or its owner) cancels it.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The one source of time for every time rule of the client (session validity, toast suppression,
// polls, countdowns). Tests install a clock they move by hand.
class Clock
{
public:
    using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Runs `action` after `interval` (repeatedly when `repeat`), parented to `owner`.
    virtual ClockTimer *start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                              std::function<void()> action) = 0;

    static Clock &current();
    // The current clock's now as a UTC moment, to the millisecond.
    static QDateTime nowUtc();
    // Installs `clock` for the whole process; nullptr restores the system clock.
    static void setCurrent(Clock *clock);
};

class SystemClock : public Clock
{
public:
    TimePoint now() const override;
    ClockTimer *start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                      std::function<void()> action) override;
};

// The system's clock running `rate` times faster: time read from it and every timer started through
// it (shortened to at least 1 ms). For measuring long use in short time; never installed by default.
class ScaledClock : public Clock
{
public:
    explicit ScaledClock(double rate);
    double rate() const { return m_rate; }
    TimePoint now() const override;
    ClockTimer *start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                      std::function<void()> action) override;

private:
    double m_rate;
    TimePoint m_origin;
};

} // namespace zefamo
