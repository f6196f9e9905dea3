import QtQuick
import Zefamo.Base
import Zefamo.Frame

// Filled white text field with a floating label, an icon at its start and an optional control at its end.
// Built on TextInput: it keeps its accessible name in every echo mode, so a screen reader names a
// password field too.
FocusScope {
    id: field

    property string label
    property string startIcon
    property alias endItem: endSlot.data
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias passwordCharacter: input.passwordCharacter
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property alias validator: input.validator
    property alias readOnly: input.readOnly
    property alias input: input
    // Numbers, codes and addresses read left to right, at the field's left edge.
    property bool leftToRight: false
    readonly property bool floated: input.activeFocus || input.text.length > 0
    // The label moves smoothly when the student moves the focus or types, not into the place it
    // starts in: a field focused as its screen opens, or as the window comes to the front, shows
    // its label in place in the first frame rather than drawing a move.
    property bool labelMoves: false
    Component.onCompleted: settleLabel.start()
    Connections {
        target: field.Window.window
        function onActiveChanged() {
            field.labelMoves = false
            settleLabel.restart()
        }
    }
    // On the next turn, once the focus the screen or the window starts with has been given.
    Timer {
        id: settleLabel
        interval: 0
        onTriggered: field.labelMoves = field.Window.active
    }
    signal accepted()

    implicitWidth: 280
    implicitHeight: 60
    activeFocusOnTab: false

    function selectAll() { input.selectAll() }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        border.width: input.activeFocus ? Theme.focusOutline : 0
        border.color: Theme.primary
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        acceptedButtons: Qt.LeftButton
        onPressed: (mouse) => {
            input.forceActiveFocus(Qt.MouseFocusReason)
            mouse.accepted = false
        }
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
            size: Theme.iconBar
            color: input.activeFocus ? Theme.primary : Theme.mutedText
        }
    }


    PlainText {
        id: floatingLabel
        objectName: field.objectName.length > 0 ? field.objectName + "Label" : ""
        text: field.label
        font.family: Theme.fontFamily
        font.pixelSize: field.floated ? 12 : 15
        color: input.activeFocus ? Theme.primary : Theme.mutedText
        // Logical sides: mirroring swaps the anchors and their margins.
        anchors.left: parent.left
        anchors.leftMargin: startSlot.width + 4
        anchors.right: parent.right
        anchors.rightMargin: endSlot.width + 4
        horizontalAlignment: Text.AlignLeft
        y: field.floated ? 7 : (field.height - height) / 2
        elide: Text.ElideRight
        Accessible.ignored: true
        Behavior on y { enabled: field.labelMoves; NumberAnimation { duration: 120 } }
        Behavior on font.pixelSize { enabled: field.labelMoves; NumberAnimation { duration: 120 } }
    }

    TextInput {
        id: input
        objectName: field.objectName.length > 0 ? field.objectName + "Input" : ""
        anchors.left: parent.left
        anchors.leftMargin: startSlot.width + 4
        anchors.right: parent.right
        anchors.rightMargin: endSlot.width + 4
        y: 26
        height: field.height - 34
        focus: true
        activeFocusOnTab: true
        clip: true
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontL
        color: Theme.text
        selectionColor: Theme.primary
        selectedTextColor: Theme.textOnPrimary
        // Under the page's mirroring "right" lands on the left edge.
        horizontalAlignment: field.leftToRight ? Text.AlignRight : Text.AlignLeft
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        Accessible.role: Accessible.EditableText
        Accessible.name: field.label
        // Qt marks a password input by itself; setting Accessible.passwordEdit here (or using the
        // Controls TextField, which sets it) makes the AT-SPI bridge drop the field's name.
        onAccepted: field.accepted()
    }

    // After the input: in reading order the end control comes after the text.
    Item {
        id: endSlot
        width: childrenRect.width > 0 ? childrenRect.width + 4 : 12
        height: parent.height
        anchors.right: parent.right
    }
}
