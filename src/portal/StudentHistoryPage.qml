import QtQuick
import QtQuick.Controls
import Zefamo.Frame
import Zefamo.Portal

// The fourth tab: finished classes with their scores.
Item {
    id: page
    objectName: "historyPage"
    property alias logic: logic

    StudentHistoryPageLogic {
        id: logic
        Component.onCompleted: start()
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
        onRetry: logic.retry()
    }
    EmptyState {
        objectName: "emptyHistory"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: offlineBar.top
        visible: logic.state === Load.Ready && logic.classes.count === 0
        message: logic.emptyText
    }
    ClassList {
        objectName: "historyList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: offlineBar.top
        visible: logic.state === Load.Ready && logic.classes.count > 0
        classes: logic.classes
        heading: logic.heading
        onOpen: (index) => logic.openClass(index)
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
        onActivated: logic.retry()
    }
}
