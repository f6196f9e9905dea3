import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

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
            size: Theme.iconHero
            color: Theme.errorIcon
        }
        PlainText {
            objectName: "errorMessage"
            width: parent.width
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        Button {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            Accessible.name: StudentWidgets.retryText
            contentItem: Row {
                spacing: 6
                Icon { name: "refresh"; size: Theme.iconM; color: Theme.textOnPrimary }
                PlainText {
                    text: StudentWidgets.retryText
                    color: Theme.textOnPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: root.retry()
        }
    }
}
