import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Account
import Zefamo.Portal
import Zefamo.Chat
import Zefamo.Distribution
import Zefamo.App

// The application root: the whole navigator right to left inside the width-limiting frame.
Item {
    id: root
    objectName: "zefamoApp"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: SessionExpiry.install()

    // The route table: each screen's name (from Routes) to its page.
    readonly property var routes: {
        const table = {}
        table[Routes.name(Routes.Bootstrap)] = bootstrapRoute
        table[Routes.name(Routes.LoginScreen)] = loginRoute
        table[Routes.name(Routes.StudentShell)] = shellRoute
        table[Routes.name(Routes.ClassesPage)] = classesRoute
        table[Routes.name(Routes.ClassDetailPage)] = classDetailRoute
        table[Routes.name(Routes.CourseDetailPage)] = courseDetailRoute
        table[Routes.name(Routes.StudentNotificationsPage)] = notificationsRoute
        table[Routes.name(Routes.StudentAttendancePage)] = attendanceRoute
        table[Routes.name(Routes.ClassSessionsPage)] = sessionsRoute
        table[Routes.name(Routes.ChatsPage)] = chatsRoute
        table[Routes.name(Routes.DirectChatsPage)] = directChatsRoute
        table[Routes.name(Routes.ChatRoom)] = chatRoomRoute
        table[Routes.name(Routes.DirectChatPage)] = directChatRoute
        table[Routes.name(Routes.PasswordRecoveryPage)] = recoveryRoute
        table[Routes.name(Routes.ChangePasswordPage)] = changePasswordRoute
        table[Routes.name(Routes.SettingsPage)] = settingsRoute
        table[Routes.name(Routes.DownloadedFilesPage)] = downloadedFilesRoute
        table[Routes.name(Routes.ProfilePage)] = profileRoute
        return table
    }

    Component { id: bootstrapRoute; Bootstrap {} }
    readonly property url loginRoute: "qrc:/Zefamo/Account/LoginScreen.qml"
    readonly property url shellRoute: "qrc:/Zefamo/Portal/StudentShell.qml"
    readonly property url classesRoute: "qrc:/Zefamo/Portal/ClassesPage.qml"
    readonly property url classDetailRoute: "qrc:/Zefamo/Portal/ClassDetailPage.qml"
    readonly property url courseDetailRoute: "qrc:/Zefamo/Portal/CourseDetailPage.qml"
    readonly property url notificationsRoute: "qrc:/Zefamo/Portal/StudentNotificationsPage.qml"
    readonly property url attendanceRoute: "qrc:/Zefamo/Portal/StudentAttendancePage.qml"
    readonly property url sessionsRoute: "qrc:/Zefamo/Portal/ClassSessionsPage.qml"
    readonly property url chatsRoute: "qrc:/Zefamo/Chat/ChatsPage.qml"
    readonly property url directChatsRoute: "qrc:/Zefamo/Chat/DirectChatsPage.qml"
    readonly property url chatRoomRoute: "qrc:/Zefamo/Chat/ChatRoom.qml"
    readonly property url directChatRoute: "qrc:/Zefamo/Chat/DirectChatPage.qml"
    readonly property url recoveryRoute: "qrc:/Zefamo/Account/PasswordRecoveryPage.qml"
    readonly property url changePasswordRoute: "qrc:/Zefamo/Account/ChangePasswordPage.qml"
    readonly property url settingsRoute: "qrc:/Zefamo/Account/SettingsPage.qml"
    readonly property url downloadedFilesRoute: "qrc:/Zefamo/Account/DownloadedFilesPage.qml"
    readonly property url profileRoute: "qrc:/Zefamo/App/ProfileRoute.qml"

    // The update gate stands between the right-to-left root and the width-limiting frame.
    AppUpdateGate {
        id: updateGate
        anchors.fill: parent

    ResponsiveLayout {
        id: frame
        anchors.fill: parent

        StackView {
            id: navigator
            objectName: "navigator"
            anchors.fill: parent
            initialItem: bootstrapRoute
            focus: true

            // Back from a pushed page: Escape (when no sheet or dialog took it), Alt+Left and the
            // mouse's back button. A page refuses while it must not be left (`backAllowed`).
            function back() {
                if (depth <= 1 || busy)
                    return false
                if (currentItem && currentItem.backAllowed === false)
                    return true
                StudentApp.navigator.pop()
                return true
            }
            Keys.onEscapePressed: (event) => { event.accepted = back() }
            Keys.onPressed: (event) => {
                if (Shortcuts.matches("back", event.key, event.modifiers))
                    event.accepted = back()
                else if (event.key === Qt.Key_Back)
                    event.accepted = back()
            }
            // Takes only the back button; every other press goes to the page beneath.
            MouseArea {
                anchors.fill: parent
                z: 1000
                acceptedButtons: Qt.BackButton
                onPressed: (mouse) => { mouse.accepted = navigator.back() }
            }

            Component.onCompleted: {
                StudentApp.navigator.setKnownRoutes(Object.keys(root.routes))
                StudentApp.navigator.attach(Routes.name(Routes.Bootstrap))
            }
            Component.onDestruction: StudentApp.navigator.detach()

            Connections {
                target: StudentApp.navigator
                function onPushRequested(route, properties) {
                    navigator.push(root.routes[route], properties)
                }
                function onReplaceAllRequested(route) {
                    navigator.clear()
                    navigator.push(root.routes[route], {}, StackView.Immediate)
                }
                function onPopRequested() {
                    navigator.pop()
                }
            }
        }
    }
    }
}
