import QtQuick
import Zefamo.Base
import Zefamo.Frame

// Placeholder for an empty list.
Item {
    id: root
    property string message
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 10
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "inbox"
            size: Theme.iconHero
            color: Theme.emptyIcon
        }
        PlainText {
            objectName: "emptyMessage"
            width: parent.width
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
    }
}
