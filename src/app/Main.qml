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
        sequences: Shortcuts.keys("quit")
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
    // The list of keys: F1, Ctrl+/ and the profile's row.
    Shortcut {
        sequences: Shortcuts.keys("help")
        onActivated: shortcutsDialog.open()
    }
    Connections {
        target: Shortcuts
        function onListRequested() { shortcutsDialog.open() }
    }
    ShortcutsDialog {
        id: shortcutsDialog
    }

    // Above the pages, the sheets and the dialogs.
    FocusRing {
        parent: window.Overlay.overlay
        window: window
    }
}
