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
        "ClassSessionsPage": sessionsRoute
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

    ResponsiveLayout {
        id: frame
        anchors.fill: parent

        StackView {
            id: navigator
            objectName: "navigator"
            anchors.fill: parent
            initialItem: bootstrapRoute
            focus: true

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
