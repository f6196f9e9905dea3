import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Zefamo.Base
import Zefamo.Frame
import Zefamo.App

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1100
    height: 760
    // The narrowest window the layouts are made for, at the chosen size, where the window's screen
    // has room; a larger size grows the window to it (not every window manager does).
    readonly property size screenRoom: Qt.size(Screen.width, Screen.height)
    minimumWidth: Math.min(Math.ceil(Zoom.narrowestWidth * Zoom.factor), Math.max(Zoom.narrowestWidth, screenRoom.width))
    minimumHeight: Math.min(Math.ceil(Zoom.leastHeight * Zoom.factor), Math.max(Zoom.leastHeight, screenRoom.height))
    onMinimumWidthChanged: if (width < minimumWidth) width = minimumWidth
    onMinimumHeightChanged: if (height < minimumHeight) height = minimumHeight
    visible: true
    title: Companion.title
    color: Theme.pageBackground

    // Right to left everywhere, the overlay that holds the dialogs and sheets too (it lies beside
    // the application's own items, outside their mirrored layout).
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.pageBackground
    font.family: Theme.fontFamily

    // Everything is drawn at the chosen size (Ctrl+=, Ctrl+-, Ctrl+0): the pages see a window that
    // much smaller, and the overlay that holds the dialogs and sheets is drawn at the same size.
    Item {
        id: zoomed
        objectName: "zoomedContent"
        width: window.width / Zoom.factor
        height: window.height / Zoom.factor
        scale: Zoom.factor
        transformOrigin: Item.TopLeft
        ToastFrame {
            anchors.fill: parent
            ZefamoApp {
                anchors.fill: parent
            }
        }
    }
    Component.onCompleted: Zoom.follow(window.Overlay.overlay)
    Shortcut {
        sequences: Shortcuts.keys("zoomIn")
        context: Qt.ApplicationShortcut
        onActivated: Zoom.zoomIn()
    }
    Shortcut {
        sequences: Shortcuts.keys("zoomOut")
        context: Qt.ApplicationShortcut
        onActivated: Zoom.zoomOut()
    }
    Shortcut {
        sequences: Shortcuts.keys("zoomReset")
        context: Qt.ApplicationShortcut
        onActivated: Zoom.reset()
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
    // The list of keys: F1, Ctrl+/ and the profile's row. It is built the first time it is asked
    // for, not with the window (by address, so that not even its type is read at start).
    Shortcut {
        sequences: Shortcuts.keys("help")
        onActivated: window.openShortcuts()
    }
    Connections {
        target: Shortcuts
        function onListRequested() { window.openShortcuts() }
    }
    function openShortcuts() {
        shortcutsLoader.active = true
        const dialog = shortcutsLoader.item as T.Popup
        if (dialog)
            dialog.open()
    }
    Loader {
        id: shortcutsLoader
        active: false
        source: "qrc:/Zefamo/Frame/ShortcutsDialog.qml"
    }

    // Above the pages, the sheets and the dialogs.
    FocusRing {
        parent: window.Overlay.overlay
        window: window
    }
}
