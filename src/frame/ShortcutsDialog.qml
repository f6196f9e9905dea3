import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame

// The client's keys, drawn from the same table the shortcuts are registered from (F1, Ctrl+/,
// and the profile's row). Escape or the button closes it.
Dialog {
    id: dialog
    objectName: "shortcutsDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(560, (parent ? parent.width : 560) - 24)
    height: Math.min(implicitHeight, (parent ? parent.height : 700) - 24)
    title: Shortcuts.texts.title
    onOpened: table.forceActiveFocus(Qt.TabFocusReason)
    background: Rectangle { color: Theme.surface; radius: Theme.radiusSheet }
    header: PlainText {
        padding: 20
        bottomPadding: 4
        text: dialog.title
        horizontalAlignment: Text.AlignLeft
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.bold: true
        color: Theme.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    contentItem: ListView {
        id: table
        objectName: "shortcutsTable"
        implicitHeight: contentHeight
        clip: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        // Its rows are built when the list is shown, not with the window.
        model: dialog.visible ? Shortcuts.table : null
        Accessible.role: Accessible.List
        Accessible.name: dialog.title
        ScrollBar.vertical: ScrollBar {}
        section.property: "group"
        section.delegate: PlainText {
            required property string section
            width: table.width
            topPadding: 12
            bottomPadding: 4
            text: section === "1" ? Shortcuts.texts.conversation : Shortcuts.texts.everywhere
            horizontalAlignment: Text.AlignLeft
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontM
            font.bold: true
            color: Theme.primaryDeep
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            readonly property string keysText: modelData.keys.join(" " + Shortcuts.texts.or + " ")
            width: table.width
            height: Math.max(40, line.implicitHeight + 12)
            color: ListView.isCurrentItem && table.activeFocus ? Theme.selectedFill : "transparent"
            radius: Theme.radiusM
            Accessible.role: Accessible.ListItem
            Accessible.name: keysText + "، " + modelData.description
            RowLayout {
                id: line
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 12
                PlainText {
                    Layout.fillWidth: true
                    text: row.modelData.description
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontM
                    color: Theme.text
                }
                Row {
                    spacing: 4
                    // Keys read left to right.
                    LayoutMirroring.enabled: false
                    Repeater {
                        model: row.modelData.keys
                        Rectangle {
                            required property string modelData
                            width: key.implicitWidth + 12
                            height: key.implicitHeight + 6
                            radius: Theme.radiusS
                            color: Theme.chipFill
                            border.width: 1
                            border.color: Theme.chipBorder
                            PlainText {
                                id: key
                                anchors.centerIn: parent
                                text: parent.modelData
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontS
                                color: Theme.text
                            }
                        }
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        background: Item {}
        ZButton {
            objectName: "closeShortcuts"
            flat: true
            highlighted: true
            text: Shortcuts.texts.close
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
    }
}
