import QtQuick
import Zefamo.Ui
import QtQuick.Controls
import Zefamo.Core as Core

// The start screen: a progress indicator until the stored session is checked.
Page {
    id: page
    objectName: "bootstrapPage"
    background: Rectangle { color: Theme.pageBackground }

    Core.Bootstrap {
        id: logic
        // On the next turn of the event loop, once the navigator around this page is live.
        Component.onCompleted: Qt.callLater(start)
    }

    BusyIndicator {
        objectName: "bootstrapProgress"
        anchors.centerIn: parent
        visible: logic.state === Core.Bootstrap.Checking
        running: visible
        Accessible.name: logic.checkingName
    }

    Loader {
        anchors.fill: parent
        // The page it shows takes the keyboard focus (the login screen's user name field first).
        focus: true
        sourceComponent: logic.state === Core.Bootstrap.SignedIn ? shell
                         : logic.state === Core.Bootstrap.SignedOut ? login : null
    }
    Component { id: shell; StudentShell { focus: true } }
    Component { id: login; LoginScreen { focus: true } }
}
