import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// The toast host: holds the application and shows the one toast over it, at the top end corner.
Item {
    id: frame

    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: toast
        objectName: "toast"
        // Above everything, the layer of sheets and dialogs included, and so usable while one of them
        // is open: beside that layer in the window, one step above it.
        parent: frame.Overlay.overlay ? frame.Overlay.overlay.parent : frame
        z: frame.Overlay.overlay ? frame.Overlay.overlay.z + 1 : 1
        readonly property bool success: ToastHost.success
        visible: ToastHost.shown
        width: Math.min(380, frame.width - 32)
        height: body.implicitHeight + 20
        // Drawn at the window's zoom like the content it stands over (which gives frame.width).
        scale: Zoom.factor
        transformOrigin: Item.TopLeft
        anchors.top: parent.top
        anchors.topMargin: 16 * Zoom.factor
        // Top-left in a right-to-left window: the end corner.
        x: 16 * Zoom.factor
        radius: Theme.radiusL
        color: success ? Theme.successBackground : Theme.failureBackground
        border.width: 1
        border.color: Theme.tint(accent, 0.25)
        readonly property color accent: success ? Theme.successText : Theme.failureText
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Accessible.role: Accessible.AlertMessage
        Accessible.name: ToastHost.text

        // What the toast holds (its text, its close button, its running bar) is built when the
        // first toast shows, not with the window.
        property bool everShown: false
        onVisibleChanged: if (visible) everShown = true
        Component.onCompleted: if (visible) everShown = true
        Loader {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10
            active: toast.everShown
            // Given here, in the toast's own scope.
            onLoaded: item.accent = Qt.binding(function() { return toast.accent })
            sourceComponent: Component {
                Column {
                    id: column
                    spacing: 8
                    property color accent

                    Row {
                        width: parent.width
                        layoutDirection: Qt.RightToLeft
                        spacing: 6
                        PlainText {
                            id: message
                            objectName: "toastText"
                            width: parent.width - close.width - parent.spacing
                            text: ToastHost.text
                            color: column.accent
                            font.family: Theme.toastFontFamily
                            font.pixelSize: Theme.fontM
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                            LayoutMirroring.enabled: false
                        }
                        ToolButton {
                            id: close
                            objectName: "toastClose"
                            width: 28
                            height: 28
                            padding: 0
                            Accessible.name: ToastHost.closeName
                            contentItem: Icon { name: "close"; size: Theme.iconS; color: column.accent }
                            background: null
                            onClicked: ToastHost.closeAll()
                        }
                    }

                    Rectangle {
                        id: track
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: Theme.tint(column.accent, 0.18)
                        // The share of the toast's time still to run.
                        property real remaining: 1
                        Rectangle {
                            id: bar
                            objectName: "toastBar"
                            height: parent.height
                            radius: parent.radius
                            color: column.accent
                            // Runs down from the end side towards the start.
                            anchors.right: parent.right
                            width: parent.width * track.remaining
                        }
                        NumberAnimation {
                            id: countdown
                            target: track
                            property: "remaining"
                            duration: ToastHost.durationMs
                            from: 1
                            to: 0
                        }
                        // Runs again for every new toast, and for the first one as it is built.
                        property int lastSerial: 0
                        function restart() {
                            if (ToastHost.serial === lastSerial)
                                return
                            lastSerial = ToastHost.serial
                            countdown.restart()
                        }
                        Component.onCompleted: restart()
                        Connections {
                            target: ToastHost
                            function onChanged() { track.restart() }
                        }
                    }
                }
            }
        }
    }
}
