#include "FakeClock.h"

class FakeClock::Timer : public zefamo::ClockTimer
{
public:
    Timer(QObject *owner, std::chrono::milliseconds interval, bool repeat, TimePoint due, std::function<void()> action)
        : ClockTimer(owner), interval(interval), repeat(repeat), due(due), action(std::move(action))
    {
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }

    std::chrono::milliseconds interval;
    bool repeat;
    TimePoint due;
    std::function<void()> action;
    bool active = true;
};

FakeClock::FakeClock() : m_now(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16) + std::chrono::hours(9))
{
    zefamo::Clock::setCurrent(this);
}

FakeClock::~FakeClock()
{
    zefamo::Clock::setCurrent(nullptr);
}

zefamo::ClockTimer *FakeClock::start(std::chrono::milliseconds interval, bool repeat, QObject *owner,
                                     std::function<void()> action)
{
    auto *t = new Timer(owner, interval, repeat, m_now + interval, std::move(action));
    m_timers.push_back(t);
    return t;
}

void FakeClock::advance(std::chrono::microseconds by)
{
    const TimePoint target = m_now + by;
    for (;;) {
        Timer *next = nullptr;
        for (const auto &t : m_timers) {
            if (t && t->active && t->due <= target && (!next || t->due < next->due))
                next = t;
        }
        if (!next)
            break;
        m_now = next->due;
        if (next->repeat)
            next->due += next->interval;
        else
            next->active = false;
        QPointer<Timer> guard(next);
        next->action();
    }
    m_now = target;
}

int FakeClock::activeTimers() const
{
    int n = 0;
    for (const auto &t : m_timers)
        n += (t && t->active) ? 1 : 0;
    return n;
}
