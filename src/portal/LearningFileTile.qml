import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// One learning file; a tap or the download button fetches it and opens it.
AbstractButton {
    id: row
    objectName: "learningFileTile"
    property alias recordJson: logic.recordJson
    property alias logic: logic

    LearningFileTileLogic { id: logic }
    RiskyFileDialog { held: logic.held }

    enabled: !logic.busy
    padding: 12
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: logic.title + "، " + (logic.runsCode ? logic.warning + "، " : "") + logic.downloadName
    // Then what the row says under the title.
    Accessible.description: logic.description.length > 0 && logic.dateText.length > 0
                            ? logic.description + "، " + logic.dateText
                            : logic.description + logic.dateText
    onClicked: logic.open()

    background: Rectangle {
        radius: Theme.radiusCard
        color: row.down ? Theme.pressedFill : Theme.surface
        border.width: 1
        border.color: Theme.cardBorder
    }

    contentItem: RowLayout {
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: "attach_file"
            size: Theme.iconL
            color: Theme.primaryDeep
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainText {
                Layout.fillWidth: true
                text: logic.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                font.bold: true
                color: Theme.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            PlainText {
                objectName: "fileWarning"
                Layout.fillWidth: true
                visible: logic.runsCode
                text: logic.warning
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                font.bold: true
                color: Theme.dangerText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            PlainText {
                Layout.fillWidth: true
                text: logic.description + "\n" + logic.dateText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                color: Theme.mutedText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            // Nothing moves while a file comes in (where the processor draws, every frame is taken
            // from the download): a still sign until the size is known, then a bar redrawn only when
            // the share it shows changes.
            Icon {
                objectName: "fileProgress"
                anchors.centerIn: parent
                visible: logic.busy && logic.progress < 0
                name: "hourglass_empty"
                size: Theme.iconBar
                color: Theme.primary
                Accessible.name: StudentWidgets.loadingName
            }
            ProgressBar {
                anchors.centerIn: parent
                width: 34
                visible: logic.busy && logic.progress >= 0
                value: Math.max(0, logic.progress)
            }
            ToolButton {
                objectName: "downloadButton"
                anchors.fill: parent
                // The row itself takes the keyboard focus and the same action.
                focusPolicy: Qt.NoFocus
                visible: !logic.busy
                Accessible.name: logic.downloadName
                ToolTip.visible: hovered
                ToolTip.text: logic.downloadName
                contentItem: Icon { name: "download"; size: Theme.iconBar; color: Theme.primary }
                onClicked: logic.open()
            }
        }
    }
}
