import QtQuick
import Zefamo.Base
import Zefamo.Frame

// Frames the whole application: on wide windows a centred white card of limited width.
Item {
    id: frame
    objectName: "responsiveLayout"

    default property alias content: card.data
    readonly property bool wide: ResponsiveLayoutLogic.isWide(width)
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
            radius: Theme.radiusXl + index * 4
            color: Theme.tint(Theme.primaryDeep, 0.035 - index * 0.005)
        }
    }

    // The white card under the application.
    Rectangle {
        objectName: "frameCardBackground"
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        radius: frame.wide ? 18 : 0
        color: Theme.surface
    }

    Item {
        id: card
        objectName: "frameCard"
        width: frame.wide ? ResponsiveLayoutLogic.contentWidth(frame.width) : frame.width
        height: frame.wide ? frame.height - 2 * ResponsiveLayoutLogic.margin : frame.height
        x: (frame.width - width) / 2
        y: frame.wide ? ResponsiveLayoutLogic.margin : 0
        clip: frame.wide
    }

    // Rounds the card's corners: each corner is covered outside its arc, in the backdrop colour, and
    // nothing else, so the shadow around the card stays visible.
    Repeater {
        model: frame.wide ? 4 : 0
        Canvas {
            readonly property real cornerRadius: 18
            width: cornerRadius
            height: cornerRadius
            // Top left, top right, bottom right, bottom left: the top-left shape turned.
            rotation: index * 90
            x: index === 0 || index === 3 ? card.x : card.x + card.width - width
            y: index < 2 ? card.y : card.y + card.height - height
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = Theme.wideBackdrop
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(cornerRadius, 0)
                ctx.arc(cornerRadius, cornerRadius, cornerRadius, -Math.PI / 2, Math.PI, true)
                ctx.closePath()
                ctx.fill()
            }
        }
    }
}
