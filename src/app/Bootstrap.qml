import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Account
import Zefamo.Portal
import Zefamo.App

// The start screen: a progress indicator until the stored session is checked.
Page {
    id: page
    objectName: "bootstrapPage"
    background: Rectangle { color: Theme.pageBackground }

    BootstrapLogic {
        id: logic
        // On the next turn of the event loop, once the navigator around this page is live.
        Component.onCompleted: Qt.callLater(start)
    }

    BusyIndicator {
        objectName: "bootstrapProgress"
        anchors.centerIn: parent
        visible: logic.state === BootstrapLogic.Checking
        running: visible
        Accessible.name: logic.checkingName
    }

    Loader {
        anchors.fill: parent
        // The page it shows takes the keyboard focus (the login screen's user name field first).
        focus: true
        sourceComponent: logic.state === BootstrapLogic.SignedIn ? shell
                         : logic.state === BootstrapLogic.SignedOut ? login : null
    }
    Component { id: shell; StudentShell { focus: true } }
    Component { id: login; LoginScreen { focus: true } }
}
