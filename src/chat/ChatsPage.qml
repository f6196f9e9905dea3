import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Chat

// The class conversations, on a page of their own under the conversations app bar.
Page {
    id: page
    objectName: "chatsPage"
    property alias logic: logic
    // The shell whose unread recount runs when the student comes back from a conversation.
    property QtObject shell: null
    background: Rectangle { color: Theme.pageBackground }

    ChatsPageLogic {
        id: logic
        Component.onCompleted: start()
        onUnreadChanged: if (page.shell) page.shell.refreshUnread()
    }
    StackView.onActivated: logic.returned()

    header: TitleAppBar {
        title: logic.texts.pageTitle
        onBack: logic.close()
    }

    // What is shown stays while the portal is out of reach, and says so.
    footer: OfflineBar {
        text: logic.offlineText
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            title: logic.texts.title
            subtitle: logic.texts.subtitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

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
                objectName: "noConversations"
                anchors.fill: parent
                visible: logic.state === Load.Ready && logic.rows.count === 0
                message: logic.texts.empty
            }

            ZListView {
                id: list
                objectName: "conversationList"
                anchors.fill: parent
                visible: logic.state === Load.Ready && logic.rows.count > 0
                model: logic.rows
                spacing: 10
                topMargin: 4
                bottomMargin: 16
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: ConversationRow {
                    objectName: "conversation" + index
                    x: 16
                    width: list.width - 32
                    focus: ListView.isCurrentItem
                    glyph: "forum"
                    round: true
                    title: modelData.title
                    subtitle: modelData.subtitle
                    draft: modelData.draft
                    draftLabel: logic.texts.draft
                    badge: modelData.unread
                    badgeName: logic.texts.unread
                    openable: modelData.openable
                    onClicked: logic.open(index)
                }

                PullToRefresh {
                    list: list
                    onRefresh: logic.reload()
                }
            }
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.reload()
    }
}
