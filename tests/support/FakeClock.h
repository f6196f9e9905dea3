#pragma once

#include "app/Clock.h"

#include <QPointer>
#include <vector>

// A clock that only moves when the test moves it; its timers fire as it passes their moments.
class FakeClock : public zefamo::Clock
{
public:
    FakeClock();
    ~FakeClock() override;

    TimePoint now() const override { return m_now; }
    zefamo::ClockTimer *start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                              std::function<void()> action) override;

    void set(TimePoint t) { m_now = t; }
    void advance(std::chrono::microseconds by);
    int activeTimers() const;

private:
    class Timer;
    TimePoint m_now;
    std::vector<QPointer<Timer>> m_timers;
};
