import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Chat

// The attachment of a message, or the one waiting to be sent: its action button, its name and its
// size; a voice message plays inside the row, with its times and a slider to move in it.
ColumnLayout {
    id: tile
    property alias fileName: logic.fileName
    property alias contentType: logic.contentType
    property alias size: logic.size
    property alias downloadPath: logic.downloadPath
    property alias pending: logic.pending
    property alias conversation: logic.conversation
    property bool mine: false
    readonly property string title: logic.title
    readonly property string spoken: logic.actionName + "، " + logic.title + "، "
                                     + (logic.runsCode ? logic.warning + "، " : "") + logic.subtitle
    readonly property color foreground: mine ? Theme.textOnPrimary : Theme.primaryDeep

    function activate() { logic.handleTap() }

    spacing: 2

    AttachmentTile {
        id: logic
        // A picture's preview is fetched once its row is made (rows are made as they come into view).
        onChanged: logic.loadThumbnail()
    }
    RiskyFileDialog { held: logic.held }

    // A picture's preview; a click opens the picture, as the row's button does.
    Image {
        objectName: "picturePreview"
        visible: logic.thumbnail.length > 0
        source: logic.thumbnail
        Layout.preferredWidth: Math.min(tile.width, sourceSize.width)
        Layout.preferredHeight: sourceSize.width > 0
                                ? Layout.preferredWidth * sourceSize.height / sourceSize.width : 0
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        smooth: true
        Accessible.ignored: true
        TapHandler { onTapped: logic.handleTap() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    RowLayout {
    spacing: 10
    Layout.fillWidth: true
    Item {
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        ZBusyIndicator {
            anchors.centerIn: parent
            width: 20
            height: 20
            padding: 0
            visible: logic.busy
            running: visible
            Material.accent: tile.foreground
        }
        ToolButton {
            objectName: "attachmentAction"
            anchors.fill: parent
            visible: !logic.busy
            // The message in focus takes Enter and Space for it.
            focusPolicy: Qt.NoFocus
            // Waiting to be sent, the row is this button alone to a screen reader: it says all of it.
            Accessible.name: logic.actionName + "، " + logic.title
                             + (logic.pending ? "، " + logic.subtitle : "")
            ToolTip.visible: hovered
            ToolTip.text: logic.actionName
            contentItem: Icon {
                name: !logic.voice ? "download" : (logic.playing ? "pause" : "play_arrow")
                size: Theme.iconXxl
                color: tile.foreground
            }
            onClicked: logic.handleTap()
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        PlainText {
            Layout.fillWidth: true
            text: logic.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontM
            color: tile.foreground
            horizontalAlignment: Text.AlignLeft
        }
        PlainText {
            objectName: "attachmentWarning"
            Layout.fillWidth: true
            visible: logic.runsCode
            text: logic.warning
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontXs
            font.bold: true
            color: tile.mine ? Theme.textOnPrimary : Theme.dangerText
            horizontalAlignment: Text.AlignLeft
        }
        PlainText {
            Layout.fillWidth: true
            text: logic.subtitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontXs
            color: tile.foreground
            opacity: 0.7
            horizontalAlignment: Text.AlignLeft
        }
    }
    }

    // The played voice: where it is, a slider to move, and its length.
    RowLayout {
        objectName: "voicePlayback"
        visible: logic.voice && logic.prepared
        Layout.fillWidth: true
        spacing: 6
        PlainText {
            objectName: "voicePosition"
            text: logic.positionText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTiny
            color: tile.foreground
        }
        Slider {
            id: slider
            objectName: "voiceSlider"
            Layout.fillWidth: true
            from: 0
            to: logic.sliderMaximum
            value: Math.max(0, Math.min(logic.position, logic.sliderMaximum))
            // Arrow keys move through the message a second at a time, Page Up and Down by ten.
            focusPolicy: Qt.StrongFocus
            stepSize: 1000
            Accessible.name: logic.seekName
            Keys.onPressed: (event) => {
                const step = event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown ? 10000 : 1000
                let delta = 0
                if (event.key === Qt.Key_Right || event.key === Qt.Key_Up || event.key === Qt.Key_PageUp)
                    delta = step
                else if (event.key === Qt.Key_Left || event.key === Qt.Key_Down || event.key === Qt.Key_PageDown)
                    delta = -step
                else
                    return
                // Right to left: the start of the message is at the right edge.
                if (slider.mirrored && (event.key === Qt.Key_Right || event.key === Qt.Key_Left))
                    delta = -delta
                logic.seek(Math.max(0, Math.min(slider.value + delta, logic.sliderMaximum)))
                event.accepted = true
            }
            Material.accent: tile.foreground
            onMoved: logic.seek(value)
        }
        PlainText {
            objectName: "voiceDuration"
            text: logic.durationText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTiny
            color: tile.foreground
        }
    }
}
