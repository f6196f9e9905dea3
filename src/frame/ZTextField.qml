import QtQuick
import Zefamo.Ui
import QtQuick.Controls

// Filled white text field with a floating label, an icon at its start and an optional control at its end.
TextField {
    id: field

    property string label
    property string startIcon
    property alias endItem: endSlot.data
    readonly property bool floated: activeFocus || text.length > 0

    topPadding: 26
    bottomPadding: 10
    leftPadding: (LayoutMirroring.enabled ? endSlot.width : startSlot.width) + 4
    rightPadding: (LayoutMirroring.enabled ? startSlot.width : endSlot.width) + 4
    font.family: Theme.fontFamily
    font.pixelSize: 15
    color: Theme.text
    horizontalAlignment: Text.AlignLeft
    selectByMouse: true
    placeholderText: ""
    Accessible.name: label

    background: Rectangle {
        implicitHeight: 60
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        border.width: field.activeFocus ? Theme.focusOutline : 0
        border.color: Theme.primary
    }

    Item {
        id: startSlot
        width: field.startIcon.length > 0 ? 44 : 12
        height: parent.height
        anchors.left: parent.left
        Icon {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: LayoutMirroring.enabled ? -2 : 2
            visible: field.startIcon.length > 0
            name: field.startIcon
            size: 22
            color: field.activeFocus ? Theme.primary : Theme.mutedText
        }
    }

    Item {
        id: endSlot
        width: childrenRect.width > 0 ? childrenRect.width + 4 : 12
        height: parent.height
        anchors.right: parent.right
    }

    Text {
        id: floatingLabel
        text: field.label
        font.family: Theme.fontFamily
        font.pixelSize: field.floated ? 12 : 15
        color: field.activeFocus ? Theme.primary : Theme.mutedText
        // Logical sides: mirroring swaps the anchors and their margins.
        anchors.left: parent.left
        anchors.leftMargin: startSlot.width + 4
        anchors.right: parent.right
        anchors.rightMargin: endSlot.width + 4
        horizontalAlignment: Text.AlignLeft
        y: field.floated ? 7 : (field.height - height) / 2
        elide: Text.ElideRight
        Behavior on y { NumberAnimation { duration: 120 } }
        Behavior on font.pixelSize { NumberAnimation { duration: 120 } }
    }
}
