import QtQuick
import QtQuick.Controls
import Zefamo.Ui
import Zefamo.Core as Core

// Placeholder for a failed load, with a retry button.
Item {
    id: root
    property string message
    signal retry()
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 56
            color: "#FF6B6B"
        }
        PlainText {
            objectName: "errorMessage"
            width: parent.width
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Button {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            Accessible.name: Core.StudentWidgets.retryText
            contentItem: Row {
                spacing: 6
                Icon { name: "refresh"; size: 20; color: "white" }
                PlainText {
                    text: Core.StudentWidgets.retryText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: root.retry()
        }
    }
}
