import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zefamo.Base
import Zefamo.Frame

// The full-width filled button that ends a form; while its request runs it is disabled and shows
// a small progress circle instead of its label.
Button {
    id: control
    property bool busy: false
    implicitHeight: 52
    enabled: !busy
    Accessible.name: text
    background: Rectangle {
        radius: Theme.radiusSheet
        color: control.enabled || control.busy ? Theme.primary : Theme.primaryDisabled
        opacity: control.down ? 0.85 : 1
    }
    contentItem: Item {
        PlainText {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: !control.busy
            text: control.text
            elide: Text.ElideRight
            color: Theme.textOnPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontXl
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
        ZBusyIndicator {
            objectName: control.objectName.length > 0 ? control.objectName + "Progress" : ""
            anchors.centerIn: parent
            visible: control.busy
            running: visible
            width: 22
            height: 22
            padding: 0
            Material.accent: Theme.textOnPrimary
        }
    }
}
