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
        // The chosen licence, paragraph by paragraph: only the paragraphs in sight are built and
        // drawn, where one text of the whole licence (the Qt one runs to 40,000 characters) kept
        // every glyph of it in the window's drawing buffers after the dialog had closed.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.readingFill
            radius: Theme.radiusS
            border.width: 1
            border.color: Theme.divider

            // Read by keyboard a paragraph at a time, as any list: Tab enters at the paragraph
            // last read, the arrows go to the next or the one before, the page keys a box further
            // on, Home and End to the ends; a screen reader hears the paragraph reached.
            ZListView {
                id: licenceText
                objectName: "licenceText"
                readonly property real lineStep: Theme.fontS * 1.5
                anchors.fill: parent
                anchors.margins: 3
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                spacing: lineStep
                topMargin: 8
                bottomMargin: 8
                model: dialog.logic && dialog.logic.licences.count > dialog.shown
                       ? dialog.logic.licences.get(dialog.shown).paragraphs : []
                Accessible.name: dialog.logic && dialog.logic.licences.count > dialog.shown
                                 ? dialog.logic.licences.get(dialog.shown).name : ""
                // A new licence opens at its start, once its rows are laid out (the view keeps
                // the place it had as far as the new text reaches).
                function toStart() {
                    currentIndex = count > 0 ? 0 : -1
                    // The rows at that end are built first; then the margin is in view too.
                    positionViewAtBeginning()
                    scrollBy(-contentHeight)
                }
                onModelChanged: Qt.callLater(toStart)
                ScrollBar.vertical: ScrollBar {}

                delegate: TextEdit {
                    required property string modelData
                    required property int index
                    objectName: "licenceParagraph" + index
                    width: ListView.view.width - 24
                    x: 12
                    focus: ListView.isCurrentItem
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    horizontalAlignment: TextEdit.AlignLeft
                    font.family: "monospace"
                    font.pixelSize: Theme.fontS
                    color: Theme.text
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.textOnPrimary
                    text: modelData
                    Accessible.role: Accessible.Paragraph
                    Accessible.name: modelData
                    // A paragraph clicked into (to select from it) is the one read on from.
                    onActiveFocusChanged: if (activeFocus) ListView.view.currentIndex = index
                }

                function scrollBy(dy) {
                    const top = originY - topMargin
                    const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
                    contentY = Math.max(top, Math.min(bottom, contentY + dy))
                }
                // The box moves on by a page less two lines, and the focus goes to the first
                // paragraph it then shows whole (the last going back), so that the view does not
                // move again to show it and no line is passed over; a paragraph longer than the
                // box is read through before the next is reached. At an end already, the key goes
                // on to the paragraph at that end.
                function pageOn(back) {
                    const before = contentY
                    scrollBy((back ? -1 : 1) * Math.max(lineStep, height - 2 * lineStep))
                    // The rows now in sight are built at once, to be found.
                    forceLayout()
                    if (contentY === before) {
                        currentIndex = back ? 0 : count - 1
                        return
                    }
                    const shown = []
                    for (let y = contentY + 1; y < contentY + height; y += lineStep / 2) {
                        const at = indexAt(width / 2, y)
                        if (at >= 0 && shown.indexOf(at) < 0)
                            shown.push(at)
                    }
                    const whole = shown.filter(at => {
                        const row = itemAtIndex(at)
                        return row && row.y >= contentY && row.y + row.height <= contentY + height
                    })
                    if (whole.length > 0) {
                        currentIndex = back ? whole[whole.length - 1] : whole[0]
                    } else if (shown.length > 0 && shown.indexOf(currentIndex) < 0) {
                        // No paragraph fits the box: the one at the side it came from has the
                        // focus, and the box stays where the page took it.
                        const at = contentY
                        currentIndex = back ? shown[shown.length - 1] : shown[0]
                        contentY = at
                    }
                }
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) {
                        pageOn(event.key === Qt.Key_PageUp)
                    } else if (event.key === Qt.Key_Space) {
                        pageOn((event.modifiers & Qt.ShiftModifier) !== 0)
                    } else if (event.key === Qt.Key_Home) {
                        toStart()
                    } else if (event.key === Qt.Key_End) {
                        currentIndex = count - 1
                        positionViewAtEnd()
                        scrollBy(contentHeight)
                    } else {
                        return
                    }
                    event.accepted = true
                }
                // Tab leaves the text for the close button, Shift+Tab for the last licence,
                // however Shift+Tab arrives.
                function leave(back) {
                    if (back)
                        list.itemAt(list.count - 1).forceActiveFocus(Qt.BacktabFocusReason)
                    else
                        closeButton.forceActiveFocus(Qt.TabFocusReason)
                }
                Keys.onTabPressed: (event) => { leave((event.modifiers & Qt.ShiftModifier) !== 0); event.accepted = true }
                Keys.onBacktabPressed: (event) => { leave(true); event.accepted = true }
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
