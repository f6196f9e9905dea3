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

    // Soft shadow under the card (colour 0x155132B8, 8 down, blur about 32): one picture drawn as
    // a nine-patch (tools/frame-pictures.py), where six layers the size of the window cost every
    // frame on a computer that draws in software.
    BorderImage {
        visible: frame.wide
        x: card.x - 20
        y: card.y - 7
        width: card.width + 40
        height: card.height + 30
        source: "qrc:/assets/images/frame_shadow.png"
        border { left: 80; top: 80; right: 80; bottom: 80 }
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
    // nothing else, so the shadow around the card stays visible. One small picture, mirrored.
    Item {
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        Repeater {
            model: frame.wide ? 4 : 0
            Image {
                // Top left, top right, bottom right, bottom left.
                required property int index
                width: 18
                height: 18
                source: "qrc:/assets/images/frame_corner.png"
                mirror: index === 1 || index === 2
                mirrorVertically: index >= 2
                x: index === 0 || index === 3 ? 0 : parent.width - width
                y: index < 2 ? 0 : parent.height - height
            }
        }
    }
}
