import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zefamo.Base
import Zefamo.Frame

// A dashboard section heading with its see-all button.
Item {
    id: root
    property string title
    signal seeAll()
    implicitHeight: 44

    PlainText {
        anchors.left: parent.left
        anchors.right: button.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.bold: true
        color: Theme.strongText
        horizontalAlignment: Text.AlignLeft
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ZButton {
        id: button
        objectName: "seeAllButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        text: StudentWidgets.seeAllText
        font.family: Theme.fontFamily
        Material.foreground: Theme.primary
        Accessible.name: root.title + "، " + text
        onClicked: root.seeAll()
    }
}
