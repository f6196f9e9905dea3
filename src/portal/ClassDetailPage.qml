import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// One class: its card, the way to its sessions, and its files.
Page {
    id: page
    objectName: "classDetailPage"
    property string recordJson
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    ClassDetailPageLogic {
        id: logic
        recordJson: page.recordJson
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: logic.title
        onBack: logic.close()
        action: Component {
            Icon { name: "menu_book"; color: Theme.appBarForeground; Accessible.ignored: true }
        }
    }

    // What is shown stays while the portal is out of reach, and says so.
    footer: OfflineBar {
        text: logic.offlineText
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            ClassCard {
                width: parent.width
                card: logic.card
                showScores: true
            }

            Button {
                objectName: "sessionsButton"
                width: parent.width
                height: 48
                enabled: logic.sessionsAvailable
                Accessible.name: logic.sessionsText
                onClicked: logic.openSessions()
                background: Rectangle {
                    radius: Theme.radiusCard
                    color: parent.enabled ? Theme.primary : Theme.primaryDisabled
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Icon { name: "event_note"; size: Theme.iconM; color: Theme.textOnPrimary }
                        PlainText {
                            text: logic.sessionsText
                            color: Theme.textOnPrimary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.DemiBold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }

            PlainText {
                width: parent.width
                topPadding: 6
                text: logic.filesHeading
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontTitle
                font.bold: true
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Item {
                width: parent.width
                height: 120
                visible: logic.state === Load.Loading
                ZBusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                    Accessible.name: StudentWidgets.loadingName
                }
            }
            ErrorState {
                objectName: "filesError"
                width: parent.width
                height: 200
                visible: logic.state === Load.Failed
                message: logic.errorText
                onRetry: logic.retry()
            }
            EmptyState {
                objectName: "noFiles"
                width: parent.width
                height: 160
                visible: logic.state === Load.Ready && logic.files.count === 0
                message: logic.emptyText
            }
            Repeater {
                model: logic.state === Load.Ready ? logic.files : []
                LearningFileTile {
                    width: content.width
                    recordJson: modelData
                }
            }
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.retry()
    }
}
