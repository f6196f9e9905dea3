import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Distribution

// Stands around the whole application. While it blocks, the application underneath stays in place
// but takes no pointer, no keyboard focus and is hidden from screen readers (a still picture of it
// stays under the barrier); the barrier holds the update card.
Item {
    id: gate
    objectName: "updateGate"
    default property alias content: holder.data
    property alias logic: logic
    readonly property bool blocking: logic.blocking

    AppUpdateGateLogic {
        id: logic
        objectName: "updateGateLogic"
        Component.onCompleted: initialize()
    }

    // Hidden while blocked, so that neither focus nor a screen reader reaches what is underneath.
    property bool contentHidden: blocking
    function showCard() {
        if (!blocking)
            cardLoader.source = ""
        else if (!cardLoader.item)
            cardLoader.setSource(Qt.resolvedUrl("UpdateCard.qml"), { logic: logic })
    }
    Component.onCompleted: showCard()
    onBlockingChanged: {
        showCard()
        if (blocking) {
            logic.closePopupsIn(holder)
            logic.takeStill(holder)
        } else {
            logic.dropStill()
            holder.forceActiveFocus()
        }
    }

    FocusScope {
        id: holder
        objectName: "gatedContent"
        anchors.fill: parent
        focus: !gate.blocking
        enabled: !gate.blocking
        visible: !gate.contentHidden
    }
    Image {
        id: still
        objectName: "updateStill"
        anchors.fill: parent
        source: logic.still
        visible: gate.contentHidden && source != ""
        Accessible.ignored: true
    }

    Rectangle {
        id: barrier
        objectName: "updateBarrier"
        anchors.fill: parent
        visible: gate.blocking
        color: Theme.tint(Theme.ink, 0.65)
        // Takes every press: the barrier does not close.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => { wheel.accepted = true }
        }

        // The card is built while the gate blocks, not with every window.
        Loader {
            id: cardLoader
            anchors.fill: parent
            anchors.margins: 16
            focus: gate.blocking
        }
    }
}
