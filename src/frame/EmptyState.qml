import QtQuick
import Zefamo.Ui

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
            size: 56
            color: "#D4D0E4"
        }
        PlainText {
            objectName: "emptyMessage"
            width: parent.width
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
