import QtQuick
import Zefamo.Base

// F5 and Ctrl+R reload the page that holds it, while that page is the one shown.
Shortcut {
    property Item page
    sequences: Shortcuts.keys("reload")
    context: Qt.WindowShortcut
    enabled: page !== null && page.visible
}
