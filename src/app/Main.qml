import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zefamo.Base
import Zefamo.Frame
import Zefamo.App

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1100
    height: 760
    minimumWidth: 360
    minimumHeight: 520
    visible: true
    title: Companion.title
    color: Theme.pageBackground

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.pageBackground
    font.family: Theme.fontFamily

    ToastFrame {
        anchors.fill: parent
        ZefamoApp {
            anchors.fill: parent
        }
    }

    // Closing the window hides it in the tray where there is one; Ctrl+Q ends the client (also
    // under a dialog or the update card).
    onClosing: (close) => {
        if (Companion.hideOnClose())
            close.accepted = false
    }
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    // Above the pages, the sheets and the dialogs.
    FocusRing {
        parent: window.Overlay.overlay
        window: window
    }
}
