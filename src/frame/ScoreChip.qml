import QtQuick
import Zefamo.Ui

// One score badge; its text comes ready from the class card.
Rectangle {
    property string text
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 28
    radius: 14
    color: "#F0EDFA"
    PlainText {
        id: label
        anchors.centerIn: parent
        text: parent.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: Theme.text
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
