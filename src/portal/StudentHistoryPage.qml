import QtQuick
import QtQuick.Controls
import Zefamo.Frame
import Zefamo.Portal

// The fourth tab: finished classes with their scores.
Item {
    id: page
    objectName: "historyPage"
    required property StudentHistoryPageLogic logic

    // Where the list stands, for building the page again as it was left.
    function viewState() { return ListPlace.take(classList) }
    function restoreView(kept) { ListPlace.restore(classList, kept) }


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
        onRetry: page.logic.retry()
    }
    EmptyState {
        objectName: "emptyHistory"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: offlineBar.top
        visible: page.logic.state === Load.Ready && page.logic.classes.count === 0
        message: page.logic.emptyText
    }
    ClassList {
        id: classList
        objectName: "historyList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: offlineBar.top
        visible: page.logic.state === Load.Ready && page.logic.classes.count > 0
        classes: page.logic.classes
        heading: page.logic.heading
        onOpen: (index) => page.logic.openClass(index)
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
        onActivated: page.logic.retry()
    }
}
