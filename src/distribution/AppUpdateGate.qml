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
    onBlockingChanged: {
        if (blocking) {
            logic.closePopupsIn(holder)
            if (holder.width > 0 && holder.height > 0)
                holder.grabToImage((result) => { if (gate.blocking) still.source = result.url })
        } else {
            still.source = ""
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
        anchors.fill: parent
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

        Flickable {
            id: cardScroller
            anchors.fill: parent
            anchors.margins: 16
            contentWidth: width
            contentHeight: Math.max(height, card.height)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            FocusScope {
                id: cardScope
                width: card.width
                height: card.height
                x: (cardScroller.width - width) / 2
                y: Math.max(0, (cardScroller.height - height) / 2)
                focus: gate.blocking
                Rectangle {
                    id: card
                    objectName: "updateCard"
                    width: Math.min(460, cardScroller.width)
                    height: column.implicitHeight + 48
                    radius: Theme.radiusXxl
                    color: Theme.surface
                    ColumnLayout {
                        id: column
                        x: 24
                        y: 24
                        width: card.width - 48
                        spacing: 12
                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "system_update"
                            size: Theme.iconHero
                            color: Theme.primary
                        }
                        PlainText {
                            objectName: "updateTitle"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: logic.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontHeading
                            font.bold: true
                            color: Theme.text
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        PlainText {
                            Layout.fillWidth: true
                            visible: logic.versionLine.length > 0
                            horizontalAlignment: Text.AlignHCenter
                            text: logic.versionLine
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            color: Theme.mutedText
                        }
                        PlainText {
                            objectName: "updateInstruction"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: logic.instruction
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontL
                            color: Theme.text
                        }
                        PlainText {
                            Layout.fillWidth: true
                            visible: logic.message.length > 0
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            text: logic.message
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            color: Theme.mutedText
                        }
                        PlainText {
                            objectName: "updateError"
                            Layout.fillWidth: true
                            visible: logic.error.length > 0
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: logic.error
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            color: Theme.failureText
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                        Button {
                            id: downloadButton
                            objectName: "updateDownload"
                            Layout.fillWidth: true
                            implicitHeight: 52
                            focus: true
                            enabled: !logic.opening
                            Accessible.name: logic.downloadText
                            onClicked: logic.download()
                            background: Rectangle {
                                radius: Theme.radiusSheet
                                color: Theme.primary
                                opacity: downloadButton.down ? 0.85 : (downloadButton.enabled ? 1 : 0.6)
                            }
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: !logic.opening
                                        name: "download"
                                        size: Theme.iconBar
                                        color: Theme.textOnPrimary
                                    }
                                    BusyIndicator {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: logic.opening
                                        running: visible
                                        width: 22
                                        height: 22
                                        padding: 0
                                        Material.accent: Theme.textOnPrimary
                                    }
                                    PlainText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: logic.downloadText
                                        color: Theme.textOnPrimary
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontXl
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                        Button {
                            id: secondButton
                            objectName: logic.required ? "updateRecheck" : "updateLater"
                            Layout.alignment: Qt.AlignHCenter
                            flat: true
                            enabled: !(logic.required && logic.checking)
                            Accessible.name: logic.required ? logic.texts.recheck : logic.texts.later
                            onClicked: logic.required ? logic.check(true) : logic.later()
                            contentItem: Row {
                                spacing: 8
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: logic.required && !logic.checking
                                    name: "refresh"
                                    size: Theme.iconM
                                    color: Theme.primary
                                }
                                BusyIndicator {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: logic.required && logic.checking
                                    running: visible
                                    width: 20
                                    height: 20
                                    padding: 0
                                }
                                PlainText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: secondButton.Accessible.name
                                    color: Theme.primary
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontL
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
