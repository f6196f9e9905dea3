import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// The student's notifications.
Page {
    id: page
    objectName: "notificationsPage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    StudentNotificationsPageLogic {
        id: logic
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: logic.title
        onBack: logic.close()
    }

    // What is shown stays while the portal is out of reach, and says so.
    footer: OfflineBar {
        text: logic.offlineText
    }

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
        onRetry: logic.reload()
    }
    EmptyState {
        objectName: "noNotifications"
        anchors.fill: parent
        visible: logic.state === Load.Ready && logic.notifications.count === 0
        message: logic.emptyText
    }

    ZListView {
        id: list
        objectName: "notificationList"
        anchors.fill: parent
        visible: logic.state === Load.Ready && logic.notifications.count > 0
        model: logic.notifications
        spacing: 8
        topMargin: 12
        bottomMargin: 12
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: AbstractButton {
            id: row
            objectName: "notification" + index
            x: 16
            width: list.width - 32
            padding: 12
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            // Read rows stay reachable by keyboard and screen reader; pressing one does nothing.
            focus: ListView.isCurrentItem
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.Button
            // The title, what the row says under it, and whether it is read yet.
            Accessible.name: [modelData.title, modelData.subtitle, modelData.unread ? logic.unreadName : logic.readName]
                             .filter(function (part) { return !!part && part.length > 0 }).join("، ")
            onClicked: logic.markRead(index)
            background: Rectangle {
                radius: Theme.radiusCard
                color: row.down ? Theme.pressedFill : Theme.surface
                border.width: 1
                border.color: modelData.unread ? Theme.unreadBorder : Theme.divider
            }
            contentItem: RowLayout {
                spacing: 12
                Icon {
                    Layout.alignment: Qt.AlignTop
                    name: modelData.unread ? "notifications_active" : "notifications_none"
                    size: Theme.iconL
                    color: modelData.unread ? Theme.primary : Theme.faintText
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainText {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontL
                        font.bold: modelData.unread
                        color: Theme.text
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        Layout.fillWidth: true
                        text: modelData.subtitle
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontS
                        color: Theme.mutedText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }

        PullToRefresh {
            list: list
            onRefresh: logic.reload()
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.reload()
    }
}
