#include "FakeClock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

class FakeClock::Timer : public zefamo::ClockTimer
{
public:
    Timer(QObject *owner, std::chrono::milliseconds interval, bool repeat, TimePoint due,
          std::function<void()> action)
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
    // A single shot whose moment has passed and whose firing waits for its turn.
    bool fired = false;
};

FakeClock::FakeClock()
    : m_now(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16) + std::chrono::hours(9))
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
    // Every moment a timer comes to in the stretch fires from the event loop on a later turn, as
    // the real clock's timers do, never on the caller's stack; in the order of their moments. A
    // timer stopped (or its owner gone) before its turn comes does not fire.
    const TimePoint target = m_now + by;
    struct Due
    {
        TimePoint at;
        QPointer<Timer> timer;
    };
    std::vector<Due> due;
    for (const auto &t : m_timers) {
        if (!t || !t->active || t->fired)
            continue;
        while (t->due <= target) {
            due.push_back({t->due, t});
            if (!t->repeat) {
                t->fired = true;
                break;
            }
            t->due += t->interval;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Due &a, const Due &b) { return a.at < b.at; });
    m_now = target;
    for (const Due &d : due) {
        ++*m_queued;
        // The count goes down however the firing ends: run, skipped, or dropped with its timer.
        auto turn = std::shared_ptr<void>(nullptr, [queued = m_queued](void *) { --*queued; });
        QMetaObject::invokeMethod(
            d.timer.data(),
            [timer = d.timer, turn] {
                if (!timer || !timer->active)
                    return;
                if (!timer->repeat)
                    timer->active = false;
                timer->action();
            },
            Qt::QueuedConnection);
    }
}

void FakeClock::deliver()
{
    for (int round = 0; *m_queued > 0; ++round) {
        if (round == 10000)
            qFatal("FakeClock::deliver: %d firings never got their turn", *m_queued);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int FakeClock::activeTimers() const
{
    int n = 0;
    for (const auto &t : m_timers)
        n += (t && t->active) ? 1 : 0;
    return n;
}
