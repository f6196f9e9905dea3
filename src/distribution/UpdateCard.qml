import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Distribution

// The update card over the barrier: what is new, the download and the second button (later, or
// check again while an update is required). Built while the gate blocks.
Flickable {
    id: cardScroller
    required property AppUpdateGateLogic logic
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
        focus: true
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
                    text: cardScroller.logic.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontHeading
                    font.bold: true
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                PlainText {
                    Layout.fillWidth: true
                    visible: cardScroller.logic.versionLine.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    text: cardScroller.logic.versionLine
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.mutedText
                }
                PlainText {
                    objectName: "updateInstruction"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: cardScroller.logic.instruction
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontL
                    color: Theme.text
                }
                PlainText {
                    Layout.fillWidth: true
                    visible: cardScroller.logic.message.length > 0
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    text: cardScroller.logic.message
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.mutedText
                }
                PlainText {
                    objectName: "updateError"
                    Layout.fillWidth: true
                    visible: cardScroller.logic.error.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: cardScroller.logic.error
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
                    enabled: !cardScroller.logic.opening
                    Accessible.name: cardScroller.logic.downloadText
                    onClicked: cardScroller.logic.download()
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
                                visible: !cardScroller.logic.opening
                                name: "download"
                                size: Theme.iconBar
                                color: Theme.textOnPrimary
                            }
                            ZBusyIndicator {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: cardScroller.logic.opening
                                running: visible
                                width: 22
                                height: 22
                                padding: 0
                                Material.accent: Theme.textOnPrimary
                            }
                            PlainText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: cardScroller.logic.downloadText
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
                    objectName: cardScroller.logic.required ? "updateRecheck" : "updateLater"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    enabled: !(cardScroller.logic.required && cardScroller.logic.checking)
                    Accessible.name: cardScroller.logic.required ? cardScroller.logic.texts.recheck : cardScroller.logic.texts.later
                    onClicked: cardScroller.logic.required ? cardScroller.logic.check(true) : cardScroller.logic.later()
                    contentItem: Row {
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: cardScroller.logic.required && !cardScroller.logic.checking
                            name: "refresh"
                            size: Theme.iconM
                            color: Theme.primary
                        }
                        ZBusyIndicator {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: cardScroller.logic.required && cardScroller.logic.checking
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
