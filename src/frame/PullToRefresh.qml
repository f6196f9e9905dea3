import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// The indicator of a list's pull-down gesture; `list` runs `refresh` when pulled far enough.
Item {
    id: root
    property Flickable list
    signal refresh()
    readonly property real threshold: 72
    readonly property real pulled: list ? Math.max(0, -list.verticalOvershoot) : 0

    width: 36
    height: 36
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: Math.min(pulled, threshold) - height - 4
    visible: pulled > 4
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.surface
        border.color: Theme.cardBorder
        Icon {
            anchors.centerIn: parent
            name: "refresh"
            size: Theme.iconBar
            color: Theme.primary
            rotation: root.pulled * 3
            opacity: root.pulled >= root.threshold ? 1 : 0.5
        }
    }
    Connections {
        target: root.list
        function onDragEnded() {
            if (root.pulled >= root.threshold)
                root.refresh()
        }
    }
}
