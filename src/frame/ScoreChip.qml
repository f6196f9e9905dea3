import QtQuick
import Zefamo.Base
import Zefamo.Frame

// One score badge; its text comes ready from the class card.
Rectangle {
    property string text
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 28
    radius: Theme.radiusCard
    color: Theme.chipFill
    PlainText {
        id: label
        anchors.centerIn: parent
        text: parent.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontS
        color: Theme.text
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
