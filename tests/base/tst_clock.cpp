#include "base/Clock.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono_literals;

// The fast clock used to measure hours of use in minutes.
class ClockTest : public QObject
{
    Q_OBJECT

private slots:
    void fastClockRunsTimeAndTimersFaster()
    {
        ScaledClock clock(600);
        const Clock::TimePoint start = clock.now();
        QVERIFY(qAbs((start - SystemClock().now()).count()) < 1'000'000);
        // The 25 s poll comes about every 42 ms of real time, and 60 s of clock time pass in 100 ms.
        int polls = 0;
        QObject owner;
        QElapsedTimer real;
        real.start();
        ClockTimer *timer = clock.start(25s, true, &owner, [&polls] { ++polls; });
        QTRY_VERIFY(polls >= 3);
        QVERIFY(timer->isActive());
        const auto elapsedClock = clock.now() - start;
        // Clock time is real time times the rate, whatever the real time was.
        QVERIFY(elapsedClock >= std::chrono::milliseconds(real.elapsed() * 600 - 600));
        QVERIFY(elapsedClock >= 75s);
        timer->stop();
        const int stopped = polls;
        QTest::qWait(150);
        QCOMPARE(polls, stopped);
    }

    void shortTimersStillWait()
    {
        // A rate beyond a timer's length gives it 1 ms, never zero (a busy loop).
        ScaledClock clock(1'000'000);
        QObject owner;
        bool fired = false;
        ClockTimer *timer = clock.start(10ms, false, &owner, [&fired] { fired = true; });
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
        QVERIFY(!timer->isActive());
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
