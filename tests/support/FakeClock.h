#pragma once

#include "base/Clock.h"

#include <QPointer>
#include <memory>
#include <vector>

// A clock that only moves when the test moves it; the timers whose moments it passes fire on a
// later turn of the event loop, as real timers do.
class FakeClock : public zefamo::Clock
{
public:
    FakeClock();
    ~FakeClock() override;

    TimePoint now() const override { return m_now; }
    zefamo::ClockTimer *start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                              std::function<void()> action) override;

    void set(TimePoint t) { m_now = t; }
    // Moves the time on; what comes due fires when the event loop next runs.
    void advance(std::chrono::microseconds by);
    // Runs the event loop until every firing `advance` queued has had its turn (and what those
    // firings queued in turn, on the clock's timers).
    void deliver();
    int activeTimers() const;

private:
    class Timer;
    TimePoint m_now;
    std::vector<QPointer<Timer>> m_timers;
    std::shared_ptr<int> m_queued = std::make_shared<int>(0);
};
