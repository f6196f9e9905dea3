import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Ui
import Zefamo.Core as Core

// The people the student may write to directly.
Page {
    id: page
    objectName: "directChatsPage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    Core.DirectChatsPage {
        id: logic
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: logic.texts.title
        onBack: logic.close()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: logic.state === Core.Load.Loading
        running: visible
        Accessible.name: Core.StudentWidgets.loadingName
    }
    ZButton {
        objectName: "recipientsRetry"
        anchors.centerIn: parent
        visible: logic.state === Core.Load.Failed
        highlighted: true
        text: logic.texts.retry
        Accessible.name: text
        font.family: Theme.fontFamily
        onClicked: logic.reload()
    }
    PlainText {
        objectName: "noRecipients"
        anchors.centerIn: parent
        visible: logic.state === Core.Load.Ready && logic.rows.length === 0
        text: logic.texts.empty
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    ZListView {
        id: list
        objectName: "recipientList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: logic.state === Core.Load.Ready && logic.rows.length > 0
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
            openable: modelData.openable
            onClicked: logic.open(index)
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.reload()
    }
}
