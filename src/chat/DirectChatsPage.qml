import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Chat

// The people the student may write to directly.
Page {
    id: page
    objectName: "directChatsPage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    DirectChatsPageLogic {
        id: logic
        Component.onCompleted: start()
    }

    StackView.onActivated: logic.returned()

    header: TitleAppBar {
        title: logic.texts.title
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
    ZButton {
        objectName: "recipientsRetry"
        anchors.centerIn: parent
        visible: logic.state === Load.Failed
        highlighted: true
        text: logic.texts.retry
        Accessible.name: text
        font.family: Theme.fontFamily
        onClicked: logic.reload()
    }
    PlainText {
        objectName: "noRecipients"
        anchors.centerIn: parent
        visible: logic.state === Load.Ready && logic.rows.count === 0
        text: logic.texts.empty
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
    }

    ZListView {
        id: list
        objectName: "recipientList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: logic.state === Load.Ready && logic.rows.count > 0
        model: logic.rows
        spacing: 8
        topMargin: 16
        bottomMargin: 16
        clip: true
        ScrollBar.vertical: ScrollBar {}

        delegate: ConversationRow {
            objectName: "recipient" + index
            width: list.width
            focus: ListView.isCurrentItem
            glyph: "person"
            title: modelData.title
            subtitle: modelData.subtitle
            draft: modelData.draft
            draftLabel: logic.texts.draft
            openable: modelData.openable
            onClicked: logic.open(index)
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.reload()
    }
}
