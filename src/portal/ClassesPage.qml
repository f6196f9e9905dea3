import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// The student's classes: running now or finished.
Page {
    id: page
    objectName: "classesPage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    ClassesPageLogic {
        id: logic
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: logic.title
        onBack: StudentApp.navigator.pop()
    }

    // What is shown stays while the portal is out of reach, and says so.
    footer: OfflineBar {
        text: logic.offlineText
    }


    Rectangle {
        id: segments
        objectName: "segments"
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 420)
        height: 44
        radius: Theme.radiusRound
        color: Theme.surface
        border.color: Theme.cardBorder

        Row {
            anchors.fill: parent
            anchors.margins: 3
            Repeater {
                model: [
                    { history: false, icon: "play_circle_outline", label: logic.runningText },
                    { history: true, icon: "history", label: logic.historyText }
                ]
                AbstractButton {
                    id: segment
                    objectName: modelData.history ? "historySegment" : "runningSegment"
                    readonly property bool selected: logic.history === modelData.history
                    width: parent.width / 2
                    height: parent.height
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checked: selected
                    onClicked: logic.select(modelData.history)
                    background: Rectangle {
                        radius: height / 2
                        color: segment.selected ? Theme.selectedFill : "transparent"
                        Behavior on color { ColorAnimation { duration: 150 } }
                    }
                    contentItem: Item {
                      Row {
                        spacing: 6
                        anchors.centerIn: parent
                        Icon {
                            name: modelData.icon
                            size: Theme.iconS
                            color: segment.selected ? Theme.primary : Theme.mutedText
                        }
                        PlainText {
                            text: modelData.label
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontM
                            font.bold: segment.selected
                            color: segment.selected ? Theme.primary : Theme.mutedText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                      }
                    }
                }
            }
        }
    }

    Item {
        id: area
        anchors.top: segments.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ZBusyIndicator {
            anchors.centerIn: parent
            visible: logic.state === Load.Loading
            running: visible
            Accessible.name: StudentWidgets.loadingName
        }
        ErrorState {
            anchors.fill: parent
            visible: logic.state === Load.Failed
            message: logic.errorText
            onRetry: logic.refresh()
        }
        EmptyState {
            objectName: "emptyClasses"
            anchors.fill: parent
            visible: logic.state === Load.Ready && logic.classes.count === 0
            message: logic.emptyText
        }
        ClassList {
            objectName: "classList"
            anchors.fill: parent
            visible: logic.state === Load.Ready && logic.classes.count > 0
            classes: logic.classes
            refreshable: true
            onOpen: (index) => logic.openClass(index)
            onRefresh: logic.refresh()
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.refresh()
    }
}
