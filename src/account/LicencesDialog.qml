import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame

// The application's name and version and the licences of what it ships or links, each with its
// full text as shipped with the program.
Dialog {
    id: dialog
    objectName: "licencesDialog"
    property var logic
    property int shown: 0

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(640, (parent ? parent.width : 640) - 32)
    height: Math.min(620, (parent ? parent.height : 620) - 32)
    modal: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: if (list.itemAt(dialog.shown)) list.itemAt(dialog.shown).forceActiveFocus(Qt.TabFocusReason)

    header: Column {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        padding: 20
        bottomPadding: 4
        spacing: 4
        PlainText {
            objectName: "aboutTitle"
            width: dialog.width - 40
            horizontalAlignment: Text.AlignLeft
            text: dialog.logic ? dialog.logic.aboutTitle : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeading
            font.bold: true
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PlainText {
            width: dialog.width - 40
            horizontalAlignment: Text.AlignLeft
            text: dialog.logic ? dialog.logic.texts.licencesIntro : ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontM
            color: Theme.mutedText
        }
    }

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusSheet
    }

    contentItem: ColumnLayout {
        spacing: 10
        // One chip per component; the chosen one's full licence text shows below.
        Flow {
            id: chips
            objectName: "licenceList"
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                id: list
                model: dialog.logic ? dialog.logic.licences : []
                delegate: Button {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "licence" + index
                    readonly property bool chosen: index === dialog.shown
                    flat: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: modelData.name + "، " + modelData.licence
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    onClicked: dialog.shown = index
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 6
                    bottomPadding: 6
                    background: Rectangle {
                        radius: Theme.radiusCard
                        color: chip.chosen ? Theme.selectedFill : (chip.hovered ? Theme.navHoveredFill : Theme.surface)
                        border.width: 1
                        border.color: chip.chosen ? Theme.primary : Theme.chipBorder
                    }
                    contentItem: PlainText {
                        text: chip.modelData.name + " · " + chip.modelData.licence
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontM
                        font.bold: chip.chosen
                        color: chip.chosen ? Theme.primary : Theme.text
                        Accessible.ignored: true
                    }
                }
            }
        }
        ScrollView {
            id: textScroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            background: Rectangle { color: Theme.readingFill; radius: Theme.radiusS; border.width: 1; border.color: Theme.divider }
            TextArea {
                id: licenceText
                objectName: "licenceText"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                LayoutMirroring.enabled: false
                horizontalAlignment: TextEdit.AlignLeft
                font.family: "monospace"
                font.pixelSize: Theme.fontS
                background: null
                text: dialog.logic && dialog.logic.licences.count > dialog.shown
                      ? dialog.logic.licences.get(dialog.shown).text : ""
                Accessible.name: dialog.logic && dialog.logic.licences.count > dialog.shown
                                 ? dialog.logic.licences.get(dialog.shown).name : ""
                // Tab leaves the text rather than typing into it.
                Keys.onTabPressed: (event) => { closeButton.forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
                Keys.onBacktabPressed: (event) => {
                    list.itemAt(list.count - 1).forceActiveFocus(Qt.BacktabFocusReason)
                    event.accepted = true
                }
                onTextChanged: cursorPosition = 0
            }
        }
    }

    footer: DialogButtonBox {
        background: Rectangle { color: Theme.surface; radius: Theme.radiusSheet }
        ZButton {
            id: closeButton
            objectName: "licencesClose"
            text: dialog.logic ? dialog.logic.texts.close : ""
            font.family: Theme.fontFamily
            flat: true
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
