import QtQuick
import Zefamo.Ui
import Zefamo.Core as Core

// Frames the whole application: on wide windows a centred white card of limited width.
Item {
    id: frame
    objectName: "responsiveLayout"

    default property alias content: card.data
    readonly property bool wide: Core.ResponsiveLayout.isWide(width)
    // The item the application's dialogs and sheets are placed in.
    readonly property alias contentItem: card

    Rectangle {
        anchors.fill: parent
        visible: frame.wide
        color: Theme.wideBackdrop
    }

    // Soft shadow under the card (colour 0x155132B8, 8 down, blur about 32).
    Repeater {
        model: frame.wide ? 6 : 0
        Rectangle {
            x: card.x - index * 4
            y: card.y + 8 - index * 3
            width: card.width + index * 8
            height: card.height + index * 6
            radius: 18 + index * 4
            color: Qt.rgba(0.318, 0.196, 0.722, 0.035 - index * 0.005)
        }
    }

    Item {
        id: card
        objectName: "frameCard"
        width: frame.wide ? Core.ResponsiveLayout.contentWidth(frame.width) : frame.width
        height: frame.wide ? frame.height - 2 * Core.ResponsiveLayout.margin : frame.height
        x: (frame.width - width) / 2
        y: frame.wide ? Core.ResponsiveLayout.margin : 0
        clip: frame.wide
    }

    // Rounds the card's corners: a ring in the backdrop colour laid over them.
    Rectangle {
        visible: frame.wide
        readonly property real ring: 24
        x: card.x - ring
        y: card.y - ring
        width: card.width + 2 * ring
        height: card.height + 2 * ring
        radius: 18 + ring
        color: "transparent"
        border.width: ring
        border.color: Theme.wideBackdrop
    }
}
