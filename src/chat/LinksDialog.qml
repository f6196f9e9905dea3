import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Chat

// The web addresses of a message, each in full, to open in the browser. It comes before opening
// when the address read in the message differs from the one that opens, and for the keyboard.
Dialog {
    id: dialog
    objectName: "linksDialog"
    property ChatConversationPageLogic conversation
    // Each { shown, address, confirm }.
    property var links: []

    function show(list) {
        links = list
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 32)
    title: conversation ? conversation.texts.linksTitle : ""
    onOpened: {
        const first = column.children.length > 0 ? column.children[0] : null
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    background: Rectangle { color: Theme.surface; radius: Theme.radiusSheet }
    header: PlainText {
        objectName: "linksTitle"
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
    contentItem: Flickable {
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: content
            width: parent.width
            spacing: 8
            PlainText {
                Layout.fillWidth: true
                text: dialog.conversation ? dialog.conversation.texts.linksText : ""
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ColumnLayout {
                id: column
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: dialog.links
                    AbstractButton {
                        id: linkButton
                        objectName: "link" + index
                        Layout.fillWidth: true
                        padding: 10
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Link
                        Accessible.name: modelData.address
                        Accessible.description: dialog.conversation ? dialog.conversation.texts.openLink : ""
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: {
                            dialog.close()
                            dialog.conversation.openLink(modelData.address)
                        }
                        background: Rectangle {
                            radius: Theme.radiusM
                            color: linkButton.down ? Theme.pressedFill
                                                   : (linkButton.hovered ? Theme.hoveredFill : Theme.pageBackground)
                            border.width: linkButton.visualFocus ? 2 : 1
                            border.color: linkButton.visualFocus ? Theme.primary : Theme.divider
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Icon { name: "open_in_new"; size: Theme.iconM; color: Theme.primary }
                            PlainText {
                                objectName: "linkAddress"
                                Layout.fillWidth: true
                                // The address is Latin: it reads left to right, whole, wrapped anywhere.
                                text: modelData.address
                                wrapMode: Text.WrapAnywhere
                                horizontalAlignment: Text.AlignRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontM
                                color: Theme.primaryDeep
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
            objectName: "cancelLinks"
            flat: true
            text: dialog.conversation ? dialog.conversation.texts.cancel : ""
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
    }
}
