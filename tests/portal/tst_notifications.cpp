/*
 * Checks how the notifications page turns the server's list into rows and marks one as read. Each
 * test registers its routes, starts the page, waits for Ready and then reads the rows as variant
 * maps or calls markRead(). The request count shows whether a call reached the server and whether
 * the list was loaded again.
 */
#include "TestEnv.h"

#include "base/Navigator.h"
#include "frame/ToastHost.h"
#include "portal/StudentNotificationsPage.h"

#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

class NotificationsTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { StudentApp::studentNavigatorKey().attach(QStringLiteral("StudentShell")); }

    void rowsShowReadAndUnread()
    {
        TestEnv env;
        env.signIn();
        env.server.route("GET", "/api/notifications", Reply::json(200, R"({"items":[
            {"appNotificationId":1,"isRead":false,"title":"الف","message":"پیام","createdAtUtc":"2024-01-05T08:00:00Z"},
            {"appNotificationId":2,"title":null},
            {"appNotificationId":3,"isRead":true,"title":"ج"},
            {"appNotificationId":4,"isRead":"true","title":"د"}]})"));
        StudentNotificationsPage page;
        page.start();
        QTRY_COMPARE(page.state(), Load::Ready);
        const QVariantList rows = page.notifications();
        QCOMPARE(rows.size(), 4);
        // A row is read only when "isRead" is the JSON value true. A missing field (row 1) and the
        // string "true" (row 3) both count as unread.
        QVERIFY(rows[0].toMap()["unread"].toBool());
        QVERIFY(rows[0].toMap()["subtitle"].toString().startsWith(QStringLiteral("پیام\n۱۴۰۲/۱۰/")));
        QVERIFY(rows[1].toMap()["unread"].toBool());
        QCOMPARE(rows[1].toMap()["title"].toString(), QStringLiteral("اعلان"));
        // The subtitle is message, line break, date; with both missing, an empty first line and
        // the fallback date remain.
        QCOMPARE(rows[1].toMap()["subtitle"].toString(), QStringLiteral("\nثبت نشده"));
        QVERIFY(!rows[2].toMap()["unread"].toBool());
        QVERIFY(rows[3].toMap()["unread"].toBool());
    }

    void markReadReloadsAndReadRowsDoNothing()
    {
        TestEnv env;
        env.signIn();
        env.server.route(
            "GET", "/api/notifications",
            Reply::json(
                200,
                R"({"items":[{"appNotificationId":7,"isRead":false},{"appNotificationId":8,"isRead":true}]})"));
        env.server.route("POST", "/api/notifications/7/read", Reply::json(200, ""));
        StudentNotificationsPage page;
        page.start();
        QTRY_COMPARE(page.state(), Load::Ready);
        // markRead() takes the row's index, not its id: 1 is notification 8, already read, so
        // nothing is sent.
        page.markRead(1);
        QTest::qWait(50);
        QCOMPARE(env.server.requestCount(), 1);
        page.markRead(0);
        // The count of three is the first load, the POST for notification 7 and the reload that
        // follows it.
        QTRY_COMPARE(env.server.requestCount(), 3);
        const auto requests = env.server.requests();
        QCOMPARE(requests[1].method + ' ' + requests[1].path, QByteArray("POST /api/notifications/7/read"));
        QCOMPARE(requests[2].path, QByteArray("/api/notifications"));
        QTRY_COMPARE(page.state(), Load::Ready);
    }

    void failedMarkReadIsAToast()
    {
        TestEnv env;
        env.signIn();
        env.server.route("GET", "/api/notifications",
                         Reply::json(200, R"({"items":[{"appNotificationId":9}]})"));
        env.server.route("POST", "/api/notifications/9/read", Reply::json(500, ""));
        StudentNotificationsPage page;
        page.start();
        QTRY_COMPARE(page.state(), Load::Ready);
        page.markRead(0);
        QTRY_COMPARE(ToastHost::instance().text(), QStringLiteral("خطای سرور (۵۰۰)"));
        // After a failed POST the list is not loaded again, so the count stays at two and the row
        // remains unread.
        QCOMPARE(env.server.requestCount(), 2);
        QVERIFY(page.notifications()[0].toMap()["unread"].toBool());
    }

    void noItemsIsEmpty()
    {
        TestEnv env;
        env.signIn();
        // An answer without "items" is an empty list in state Ready, with its own text.
        env.server.route("GET", "/api/notifications", Reply::json(200, "{}"));
        StudentNotificationsPage page;
        page.start();
        QTRY_COMPARE(page.state(), Load::Ready);
        QVERIFY(page.notifications().isEmpty());
        QCOMPARE(page.emptyText(), QStringLiteral("اعلان جدیدی ندارید."));
    }
};

QTEST_GUILESS_MAIN(NotificationsTest)
#include "tst_notifications.moc"
