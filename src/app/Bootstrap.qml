import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame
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

    // Only while the session is checked: an indicator merely stopped would fade out unseen for a
    // quarter of a second, and the window would draw every frame of it.
    Loader {
        anchors.centerIn: parent
        active: logic.state === BootstrapLogic.Checking
        sourceComponent: ZBusyIndicator {
            objectName: "bootstrapProgress"
            running: true
        }
        // Named here, in the page's own scope, where the linter sees the page's logic too.
        onLoaded: item.Accessible.name = logic.checkingName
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
