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
        Component.onCompleted: begin()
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
        // By address, so that only the page shown is loaded.
        source: logic.state === BootstrapLogic.SignedIn ? "qrc:/Zefamo/Portal/StudentShell.qml"
                : logic.state === BootstrapLogic.SignedOut ? "qrc:/Zefamo/Account/LoginScreen.qml" : ""
        onLoaded: item.focus = true
    }
}
