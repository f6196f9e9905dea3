import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// The branch's courses, the student's own or the whole catalogue, as the logic given says.
Item {
    id: page
    required property StudentCoursesPageLogic logic

    // Where the list stands, for building the page again as it was left.
    function viewState() { return ListPlace.take(list) }
    function restoreView(kept) { ListPlace.restore(list, kept) }

    Connections {
        target: page.logic
        function onRemovalQuestion() { removal.open() }
    }

    ZBusyIndicator {
        anchors.centerIn: parent
        visible: page.logic.state === Load.Loading
        running: visible
        Accessible.name: StudentWidgets.loadingName
    }
    ErrorState {
        anchors.fill: parent
        visible: page.logic.state === Load.Failed
        message: page.logic.errorText
        onRetry: page.logic.reload()
    }

    ListView {
        id: list
        objectName: "courseList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: offlineBar.top
        visible: page.logic.state === Load.Ready
        model: page.logic.courseRows
        clip: true
        topMargin: 12
        bottomMargin: 12
        spacing: 12
        // Always pullable, even when short.
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        header: Column {
            width: list.width
            bottomPadding: 8
            PlainText {
                x: 16
                width: parent.width - 32
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: page.logic.heading
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontXxl
                font.bold: true
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            EmptyState {
                objectName: "emptyCourses"
                width: parent.width
                height: 220
                visible: page.logic.courseRows.count === 0
                message: page.logic.emptyText
            }
        }

        delegate: AbstractButton {
            // The row, updated in place when it changes.
            readonly property var modelData: model.entry
            id: card
            objectName: "courseCard"
            x: 16
            width: list.width - 32
            padding: 14
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            Accessible.role: Accessible.Grouping
            Accessible.name: modelData.title
            Accessible.description: modelData.description || ""
            onClicked: page.logic.openDetails(modelData.id)
            background: Rectangle {
                radius: Theme.radiusSheet
                color: card.down && modelData.selected ? Theme.pressedFill : Theme.surface
                border.width: 1
                border.color: Theme.cardBorder
            }
            contentItem: ColumnLayout {
                id: body
                spacing: 6
                PlainText {
                    Layout.fillWidth: true
                    text: modelData.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontXl
                    font.bold: true
                    color: Theme.text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                PlainText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: modelData.description
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontM
                    color: Theme.mutedText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Button {
                    objectName: "detailsButton"
                    visible: modelData.selected
                    enabled: page.logic.detailsAvailable
                    flat: true
                    Material.foreground: Theme.primary
                    Accessible.name: page.logic.detailsText
                    onClicked: page.logic.openDetails(modelData.id)
                    contentItem: Row {
                        spacing: 6
                        Icon { name: "menu_book"; size: Theme.iconS; color: Theme.primary }
                        PlainText {
                            text: page.logic.detailsText
                            color: Theme.primary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontM
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Button {
                    id: action
                    objectName: "courseAction"
                    // The end side: the left edge in this right-to-left layout.
                    Layout.alignment: Qt.AlignRight
                    // Stays enabled while busy so that it keeps the keyboard focus; the page ignores
                    // a second press for a course that is being changed.
                    text: modelData.actionText
                    Accessible.name: modelData.title + "، " + text
                    onClicked: page.logic.toggle(modelData.id)
                    leftPadding: 18
                    rightPadding: 18
                    background: Rectangle {
                        implicitHeight: 38
                        radius: Theme.radiusL
                        color: modelData.busy ? Theme.divider : modelData.selected ? Theme.dangerPressedFill : Theme.primary
                        opacity: action.down ? 0.85 : 1
                    }
                    contentItem: PlainText {
                        text: action.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontM
                        font.weight: Font.DemiBold
                        color: modelData.busy ? Theme.mutedText : modelData.selected ? Theme.dangerText : Theme.textOnPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }

        PullToRefresh {
            list: list
            onRefresh: page.logic.reload()
        }
    }

    Dialog {
        id: removal
        objectName: "removalDialog"
        parent: page
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width - 48, 380)
        contentHeight: 60
        title: page.logic.removeTitle
        property bool answered: false
        // The keyboard goes to the question, on the answer that keeps the course.
        onOpened: {
            answered = false
            cancelRemoval.forceActiveFocus(Qt.TabFocusReason)
        }
        onClosed: if (!answered) page.logic.answerRemoval(false)
        PlainText {
            objectName: "removalQuestion"
            width: removal.availableWidth
            text: page.logic.removeText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.text
            horizontalAlignment: Text.AlignLeft
        }
        footer: DialogButtonBox {
            ZButton {
                id: cancelRemoval
                objectName: "cancelRemoval"
                flat: true
                text: page.logic.cancelText
                Accessible.name: text
                onClicked: { removal.answered = true; page.logic.answerRemoval(false); removal.close() }
            }
            ZButton {
                objectName: "confirmRemoval"
                flat: true
                text: page.logic.removeConfirmText
                Material.foreground: Theme.dangerText
                Accessible.name: text
                onClicked: { removal.answered = true; page.logic.answerRemoval(true); removal.close() }
            }
        }
    }

    // What is shown stays while the portal is out of reach, and says so.
    OfflineBar {
        id: offlineBar
        anchors.bottom: parent.bottom
        width: parent.width
        text: page.logic.offlineText
    }

    ReloadShortcut {
        page: page
        onActivated: page.logic.reload()
    }
}
