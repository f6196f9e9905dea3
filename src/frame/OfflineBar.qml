import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// A quiet strip under what a page shows when it could not be brought up to date: the portal is out
// of reach, and the text tells when what is shown was last fresh. It takes no room while hidden.
Rectangle {
    id: bar
    objectName: "offlineBar"
    property string text
    visible: text.length > 0
    implicitHeight: visible ? Math.max(36, label.implicitHeight + 14) : 0
    implicitWidth: row.implicitWidth + 32
    color: Theme.offlineFill
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle { width: parent.width; height: 1; color: Theme.divider }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        spacing: 8
        Icon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            name: "cloud_off"
            size: Theme.iconS
            color: Theme.mutedText
        }
        PlainText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - icon.width - row.spacing
            text: bar.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontS
            color: Theme.strongText
        }
    }
}
