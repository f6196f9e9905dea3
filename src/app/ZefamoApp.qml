import QtQuick
import Zefamo.Ui
import QtQuick.Controls
import Zefamo.Core as Core

// The application root: the whole navigator right to left inside the width-limiting frame.
Item {
    id: root
    objectName: "zefamoApp"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: Core.StudentApp.installExpiryHook()

    readonly property var routes: ({
        "Bootstrap": bootstrapRoute,
        "LoginScreen": loginRoute,
        "StudentShell": shellRoute,
        "ClassesPage": classesRoute,
        "ClassDetailPage": classDetailRoute,
        "CourseDetailPage": courseDetailRoute,
        "StudentNotificationsPage": notificationsRoute,
        "StudentAttendancePage": attendanceRoute,
        "ClassSessionsPage": sessionsRoute,
        "ChatsPage": chatsRoute,
        "DirectChatsPage": directChatsRoute,
        "ChatRoom": chatRoomRoute,
        "DirectChatPage": directChatRoute,
        "PasswordRecoveryPage": recoveryRoute,
        "ChangePasswordPage": changePasswordRoute,
        "ProfilePage": profileRoute
    })

    Component { id: bootstrapRoute; Bootstrap {} }
    Component { id: loginRoute; LoginScreen {} }
    Component { id: shellRoute; StudentShell {} }
    Component { id: classesRoute; ClassesPage {} }
    Component { id: classDetailRoute; ClassDetailPage {} }
    Component { id: courseDetailRoute; CourseDetailPage {} }
    Component { id: notificationsRoute; StudentNotificationsPage {} }
    Component { id: attendanceRoute; StudentAttendancePage {} }
    Component { id: sessionsRoute; ClassSessionsPage {} }
    Component { id: chatsRoute; ChatsPage {} }
    Component { id: directChatsRoute; DirectChatsPage {} }
    Component { id: chatRoomRoute; ChatRoom {} }
    Component { id: directChatRoute; DirectChatPage {} }
    Component { id: recoveryRoute; PasswordRecoveryPage {} }
    Component { id: changePasswordRoute; ChangePasswordPage {} }
    Component { id: profileRoute; ProfilePage {} }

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
                Core.StudentApp.navigator.pop()
                return true
            }
            Keys.onEscapePressed: (event) => { event.accepted = back() }
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))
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
                Core.StudentApp.navigator.setKnownRoutes(Object.keys(root.routes))
                Core.StudentApp.navigator.attach("Bootstrap")
            }
            Component.onDestruction: Core.StudentApp.navigator.detach()

            Connections {
                target: Core.StudentApp.navigator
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
