/*
 * Turns each typed request to open a screen into a call on the one root navigator. The route's
 * name comes from the enumerator itself, and the screen's arguments travel in a map keyed by
 * property name. The login screen and the student shell replace the whole stack, the other screens
 * are pushed on top of it, and password recovery also passes a callback for its result.
 */
#include "Routes.h"

#include "Navigator.h"

#include <QJSEngine>
#include <QMetaEnum>

namespace zefamo {

namespace {
Navigator &navigator()
{
    return StudentApp::studentNavigatorKey();
}
} // namespace

Routes *Routes::create(QQmlEngine *, QJSEngine *)
{
    // One object serves every call. The engine would otherwise own what a singleton's create()
    // returns and delete it on shutdown, leaving this static pointer dangling.
    static Routes *routes = new Routes();
    QJSEngine::setObjectOwnership(routes, QJSEngine::CppOwnership);
    return routes;
}

QString Routes::name(Route route)
{
    // LoginScreen gives "LoginScreen", so renaming an enumerator renames its route. A number that
    // is no enumerator has no key and gives an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Route>().valueToKey(route));
}

QList<Routes::Route> Routes::all()
{
    const QMetaEnum routes = QMetaEnum::fromType<Route>();
    QList<Route> all;
    // The index runs in declaration order, and value(i) turns it into the enumerator's number, so
    // the list does not depend on the numbers being consecutive.
    for (int i = 0; i < routes.keyCount(); ++i)
        all.append(Route(routes.value(i)));
    return all;
}

bool Routes::canOpen(Route route)
{
    return navigator().canOpen(name(route));
}

void Routes::openLogin()
{
    navigator().pushAndRemoveAll(name(LoginScreen));
}

void Routes::openStudentShell()
{
    navigator().pushAndRemoveAll(name(StudentShell));
}

void Routes::openPasswordRecovery(QObject *receiver, std::function<void(const QVariant &)> onClosed)
{
    navigator().pushForResult(name(PasswordRecoveryPage), {}, receiver, std::move(onClosed));
}

void Routes::openProfile()
{
    navigator().push(name(ProfilePage));
}

void Routes::openSettings()
{
    navigator().push(name(SettingsPage));
}

void Routes::openDownloadedFiles()
{
    navigator().push(name(DownloadedFilesPage));
}

void Routes::openChangePassword()
{
    navigator().push(name(ChangePasswordPage));
}

void Routes::openClasses()
{
    navigator().push(name(ClassesPage));
}

void Routes::openClassDetail(const QString &recordJson)
{
    navigator().push(name(ClassDetailPage), {{QStringLiteral("recordJson"), recordJson}});
}

void Routes::openClassSessions(const QVariant &classId, const QString &className, const QVariant &initialDate)
{
    QVariantMap properties{{QStringLiteral("classId"), classId}, {QStringLiteral("className"), className}};
    // The default argument is an invalid QVariant; the key is then left out of the map rather than
    // sent without a value.
    if (initialDate.isValid())
        properties.insert(QStringLiteral("initialDate"), initialDate);
    navigator().push(name(ClassSessionsPage), properties);
}

void Routes::openCourseDetail(qint64 courseId, const QString &courseTitle)
{
    navigator().push(name(CourseDetailPage),
                     {{QStringLiteral("courseId"), courseId}, {QStringLiteral("courseTitle"), courseTitle}});
}

void Routes::openNotifications()
{
    navigator().push(name(StudentNotificationsPage));
}

void Routes::openAttendance()
{
    navigator().push(name(StudentAttendancePage));
}

void Routes::openChats(QObject *shell)
{
    QVariantMap properties;
    // A null shell is left out in the same way, so the key is present only with a real object.
    if (shell)
        properties.insert(QStringLiteral("shell"), QVariant::fromValue(shell));
    navigator().push(name(ChatsPage), properties);
}

void Routes::openDirectChats()
{
    navigator().push(name(DirectChatsPage));
}

void Routes::openChatRoom(const QVariant &classId, const QString &className)
{
    navigator().push(name(ChatRoom),
                     {{QStringLiteral("classId"), classId}, {QStringLiteral("className"), className}});
}

void Routes::openDirectChat(const QVariant &recipientType, const QVariant &recipientId, const QString &name)
{
    // The parameter `name` hides the static function of the same name, so the call has to be
    // qualified.
    navigator().push(Routes::name(DirectChatPage), {{QStringLiteral("recipientType"), recipientType},
                                                    {QStringLiteral("recipientId"), recipientId},
                                                    {QStringLiteral("name"), name}});
}

} // namespace zefamo
