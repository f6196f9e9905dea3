#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace zefamo {

// The screens of the client and one typed way to open each, with what that screen needs. The
// application's route table maps each name to its page; everything else (C++, QML, the tools)
// opens screens only through these entry points, so a route or a screen's property is spelled
// here alone.
class Routes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Route
    {
        Bootstrap,
        LoginScreen,
        PasswordRecoveryPage,
        StudentShell,
        ClassesPage,
        ClassDetailPage,
        CourseDetailPage,
        StudentNotificationsPage,
        StudentAttendancePage,
        ClassSessionsPage,
        ChatsPage,
        DirectChatsPage,
        ChatRoom,
        DirectChatPage,
        ChangePasswordPage,
        ProfilePage,
        SettingsPage,
        DownloadedFilesPage,
    };
    Q_ENUM(Route)

    static Routes *create(QQmlEngine *, QJSEngine *);

    // The name the navigator and the route table know the screen by.
    Q_INVOKABLE static QString name(zefamo::Routes::Route route);
    // Every route, in the order above.
    static QList<Route> all();
    // Whether the attached route table has a page for `route`.
    Q_INVOKABLE static bool canOpen(zefamo::Routes::Route route);

    // The login screen, as the only page.
    static void openLogin();
    // The signed-in home, as the only page.
    static void openStudentShell();
    // Password recovery; `onClosed` gets the user name it ends with while `receiver` lives.
    static void openPasswordRecovery(QObject *receiver, std::function<void(const QVariant &)> onClosed);
    static void openProfile();
    static void openChangePassword();
    static void openSettings();
    static void openDownloadedFiles();
    static void openClasses();
    // One class, from its record as the server sent it (JSON text).
    static void openClassDetail(const QString &recordJson);
    // A class's sessions, on `initialDate` (the server's date text) when given.
    static void openClassSessions(const QVariant &classId, const QString &className,
                                  const QVariant &initialDate = {});
    static void openCourseDetail(qint64 courseId, const QString &courseTitle);
    static void openNotifications();
    static void openAttendance();
    // The class conversations; `shell` runs the unread recount when the student comes back.
    static void openChats(QObject *shell);
    static void openDirectChats();
    static void openChatRoom(const QVariant &classId, const QString &className);
    static void openDirectChat(const QVariant &recipientType, const QVariant &recipientId,
                               const QString &name);

private:
    using QObject::QObject;
};

} // namespace zefamo
