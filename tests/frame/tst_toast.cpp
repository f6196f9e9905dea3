/*
 * Checks when a toast appears, what it says and when it goes away. ShowToastError decides whether
 * a message is shown, and the one shared ToastHost holds the current text, its kind and whether it
 * is open. Both keep their state from one test to the next, so init() has to reset them. Time
 * comes from a FakeClock that each test moves by hand, which makes limits testable to the
 * microsecond without waiting.
 */
#include "TestEnv.h"

#include "base/Failures.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"

#include <QtTest>

using namespace zefamo;
using namespace std::chrono;

class ToastTest : public QObject
{
    Q_OBJECT
private slots:
    // The rows of a table reuse the same text, so a failure remembered from the row before could
    // hold back the first toast of the next one.
    void init()
    {
        ShowToastError::resetMemory();
        ToastHost::instance().closeAll();
    }

    // Gaps are in microseconds to get right up to the limit: at 1'999'999 the repeat is still held
    // back, at 2'000'000 it is shown.
    void repeatedFailureSuppressedForTwoSeconds_data()
    {
        QTest::addColumn<qint64>("gapMicros");
        QTest::addColumn<bool>("shownAgain");
        QTest::newRow("one second") << qint64(1'000'000) << false;
        QTest::newRow("just under two seconds") << qint64(1'999'999) << false;
        QTest::newRow("exactly two seconds") << qint64(2'000'000) << true;
        QTest::newRow("three seconds") << qint64(3'000'000) << true;
    }
    void repeatedFailureSuppressedForTwoSeconds()
    {
        QFETCH(qint64, gapMicros);
        QFETCH(bool, shownAgain);
        FakeClock clock;
        QObject screen;
        ToastHost &host = ToastHost::instance();
        ShowToastError::showUnSuccess(QStringLiteral("خطا"), &screen);
        // The serial tells toasts apart even when their text is equal. If it is unchanged after
        // the second call, no new toast was shown.
        const int first = host.serial();
        // Closing by hand means that shown() can be true at the end only because of the second
        // call. It also shows that closing a toast does not end the suppression.
        host.closeAll();
        clock.advance(microseconds(gapMicros));
        ShowToastError::showUnSuccess(QStringLiteral("خطا"), &screen);
        QCOMPARE(host.serial() != first, shownAgain);
        QCOMPARE(host.shown(), shownAgain);
    }

    // Only a repeat of the same text is held back; another failure 100 ms later takes the place of
    // the first.
    void differentFailureReplacesTheFirst()
    {
        FakeClock clock;
        QObject screen;
        ShowToastError::showUnSuccess(QStringLiteral("اول"), &screen);
        clock.advance(milliseconds(100));
        ShowToastError::showUnSuccess(QStringLiteral("دوم"), &screen);
        QVERIFY(ToastHost::instance().shown());
        QCOMPARE(ToastHost::instance().text(), QStringLiteral("دوم"));
        QVERIFY(!ToastHost::instance().success());
    }

    void successDoesNotLiftSuppression()
    {
        FakeClock clock;
        QObject screen;
        ToastHost &host = ToastHost::instance();
        ShowToastError::showUnSuccess(QStringLiteral("تکراری"), &screen);
        clock.advance(milliseconds(300));
        ShowToastError::showSuccess(QStringLiteral("ذخیره شد"), &screen);
        QVERIFY(host.success());
        QCOMPARE(host.text(), QStringLiteral("ذخیره شد"));
        clock.advance(milliseconds(300));
        // This is 600 ms after the first failure, so still within the two seconds. The success
        // toast in between neither resets that time nor gets replaced.
        ShowToastError::showUnSuccess(QStringLiteral("تکراری"), &screen);
        QVERIFY(host.success());
        QCOMPARE(host.text(), QStringLiteral("ذخیره شد"));
    }

    void prefixIsRemoved_data()
    {
        // The kind stands for an exception type, since the three types cannot share one column.
        // The first two kinds show their own message.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain failure") << 0 << QStringLiteral("پیام");
        QTest::newRow("api failure") << 1 << QStringLiteral("خطای سرور (۵۰۰)");
        // A library's or the system's own failure text is English: it is logged, and the student is
        // told in Persian.
        QTest::newRow("standard exception") << 2 << ShowToastError::unexpectedMessage;
    }
    void prefixIsRemoved()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        FakeClock clock;
        QObject screen;
        if (kind == 0)
            ShowToastError::showError(PlainFailure(QStringLiteral("پیام")), &screen);
        else if (kind == 1)
            ShowToastError::showError(ApiException(QStringLiteral("خطای سرور (۵۰۰)"), 500), &screen);
        else
            ShowToastError::showError(std::runtime_error("boom"), &screen);
        QCOMPARE(ToastHost::instance().text(), shown);
    }

    void closesAfterFourSeconds()
    {
        FakeClock clock;
        QObject screen;
        // 600 letters, to show that a long text does not stay open longer.
        ShowToastError::showUnSuccess(QString(600, u'ب'), &screen);
        clock.advance(milliseconds(3999));
        clock.deliver();
        QVERIFY(ToastHost::instance().shown());
        // 3999 + 1 ms reaches exactly four seconds, and the toast has to be closed at that point,
        // not after it.
        clock.advance(milliseconds(1));
        clock.deliver();
        QVERIFY(!ToastHost::instance().shown());
        // A new toast restarts the four seconds.
        ShowToastError::showSuccess(QStringLiteral("یک"), &screen);
        clock.advance(milliseconds(3000));
        ShowToastError::showSuccess(QStringLiteral("دو"), &screen);
        // This is 6000 ms after the first toast but only 3000 ms after the second, so the time
        // limit of the replaced toast must not close the new one.
        clock.advance(milliseconds(3000));
        clock.deliver();
        QVERIFY(ToastHost::instance().shown());
        QCOMPARE(ToastHost::instance().text(), QStringLiteral("دو"));
    }

    // A null screen means there is nowhere to show the toast. The clock does not move before the
    // last call, so its toast would be held back if the earlier failure with the same text had
    // been remembered.
    void goneScreenShowsNothing()
    {
        FakeClock clock;
        ShowToastError::showUnSuccess(QStringLiteral("x"), nullptr);
        ShowToastError::showSuccess(QStringLiteral("x"), nullptr);
        QVERIFY(!ToastHost::instance().shown());
        // A toast for a closed screen does not count for suppression either.
        QObject screen;
        ShowToastError::showUnSuccess(QStringLiteral("x"), &screen);
        QVERIFY(ToastHost::instance().shown());
    }
};

QTEST_GUILESS_MAIN(ToastTest)
#include "tst_toast.moc"
