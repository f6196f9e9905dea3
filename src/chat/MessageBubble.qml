import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Chat

// One message: the student's own on the right in purple, other people's on the left in white.
// The text can be selected and copied (Ctrl+C copies the selection, or the whole message).
FocusScope {
    id: row
    readonly property var modelData: model.entry
    readonly property bool mine: modelData.mine
    property real maxWidth: 400
    property ChatConversationPageLogic conversation
    property string copyName
    property string mineName
    // Where the addresses of a message are shown in full before they open.
    property var linksDialog
    // The current match of a search in the conversation.
    property bool matched: false
    readonly property var links: modelData.links || []

    // A link's address: opened at once when it reads as it opens, else shown in full first.
    function chooseLink(address) {
        const link = links.find((l) => l.address === address)
        if (!link)
            return
        if (link.confirm)
            linksDialog.show([link])
        else
            conversation.openLink(link.address)
    }

    height: bubble.height + 10
    activeFocusOnTab: false
    Accessible.role: Accessible.ListItem
    Accessible.name: [mine ? mineName : modelData.sender,
                      modelData.attachment && attachment.item ? attachment.item.spoken : modelData.text,
                      modelData.time].filter((part) => part.length > 0).join("، ")
    Accessible.description: links.length > 0 && conversation ? conversation.texts.linksHint : ""

    Keys.onPressed: (event) => {
        // Enter and Space open or play the attachment of the message in focus.
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                && attachment.item) {
            attachment.item.activate()
            event.accepted = true
            return
        }
        // Enter on a message with addresses: the one opens, or the list of them comes up.
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && links.length > 0) {
            if (links.length === 1)
                chooseLink(links[0].address)
            else
                linksDialog.show(links)
            event.accepted = true
            return
        }
        if (event.matches(StandardKey.Copy) && !modelData.attachment) {
            if (body.selectedText.length === 0) {
                body.selectAll()
                body.copy()
                body.deselect()
            } else {
                body.copy()
            }
            event.accepted = true
        }
    }

    Rectangle {
        id: bubble
        objectName: "bubble"
        // Positions are physical here: own messages on the right-hand side.
        x: row.mine ? row.width - width : 0
        // As wide as the widest line inside, up to the widest a bubble may be.
        width: Math.min(row.maxWidth, Math.max(48, sender.visible ? sender.implicitWidth : 0,
                                               attachment.active ? 240 : body.implicitWidth, time.implicitWidth) + 24)
        height: column.implicitHeight + 24
        radius: Theme.radiusSheet
        color: row.mine ? Theme.primaryDeep : Theme.surface
        border.width: row.matched ? 3 : (row.mine ? 0 : 1)
        border.color: row.matched ? Theme.searchMatch : Theme.divider

        Column {
            id: column
            x: 12
            y: 12
            width: bubble.width - 24
            spacing: 0

            PlainText {
                id: sender
                width: parent.width
                visible: text.length > 0
                text: row.modelData.sender
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontXs
                color: Theme.primaryDeep
                horizontalAlignment: Text.AlignLeft
                Accessible.ignored: true
            }
            Loader {
                id: attachment
                active: !!row.modelData.attachment
                visible: active
                width: parent.width
                sourceComponent: AttachmentRow {
                    width: column.width
                    fileName: row.modelData.attachment.fileName
                    contentType: row.modelData.attachment.contentType
                    size: row.modelData.attachment.size
                    downloadPath: row.modelData.attachment.downloadPath
                    mine: row.mine
                    conversation: row.conversation
                }
            }
            TextEdit {
                id: body
                objectName: "messageText"
                visible: !row.modelData.attachment
                // Short messages make narrow bubbles; long ones wrap at the widest a bubble may be.
                width: parent.width
                // Only a message with web addresses is drawn as rich text, made in full of escaped
                // characters, so that nothing it holds becomes markup.
                textFormat: row.links.length > 0 ? TextEdit.RichText : TextEdit.PlainText
                text: row.links.length > 0
                      ? "<html><head><style>a { color: " + (row.mine ? Theme.textOnPrimary : Theme.primary)
                        + "; text-decoration: underline; }</style></head><body>" + row.modelData.html + "</body></html>"
                      : row.modelData.text
                onLinkActivated: (link) => row.chooseLink(link)
                HoverHandler {
                    cursorShape: body.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                activeFocusOnPress: false
                wrapMode: TextEdit.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: row.mine ? Theme.textOnPrimary : Theme.tint(Theme.ink, 0.87)
                selectionColor: row.mine ? Theme.ownSelection : Theme.othersSelection
                selectedTextColor: row.mine ? Theme.textOnPrimary : Theme.othersSelectedText
                // Each message reads in its own direction, whatever the screen's.
                horizontalAlignment: row.modelData.rtl ? Text.AlignLeft : Text.AlignRight
                Accessible.ignored: true
            }
            Item { width: 1; height: 4 }
            PlainText {
                id: time
                width: parent.width
                text: row.modelData.time
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontTiny
                color: row.mine ? Theme.tint(Theme.textOnPrimary, 0.7) : Theme.tint(Theme.ink, 0.45)
                horizontalAlignment: Text.AlignLeft
                Accessible.ignored: true
            }
        }
    }
}
