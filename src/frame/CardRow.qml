import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// A row of a settings card, right to left: icon, title over an optional subtitle, and a chevron
// pointing onwards when the row opens something.
ItemDelegate {
    id: row
    property string iconName
    property string title
    property string subtitle
    property bool opens: true

    implicitHeight: Math.max(64, column.implicitHeight + 24)
    focusPolicy: opens ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: opens
    opacity: enabled ? 1 : 0.5
    Accessible.name: subtitle.length > 0 ? title + "، " + subtitle : title
    Accessible.role: opens ? Accessible.Button : Accessible.StaticText

    background: Rectangle {
        color: row.opens && (row.down || row.hovered) ? Theme.rowHoveredFill : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    contentItem: Item {
        implicitHeight: column.implicitHeight
        Icon {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            name: row.iconName
            size: Theme.iconL
            color: Theme.primary
        }
        Column {
            id: column
            anchors.left: leading.right
            anchors.leftMargin: 14
            anchors.right: chevron.visible ? chevron.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            PlainText {
                width: parent.width
                text: row.title
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontL
                font.weight: Font.DemiBold
                color: Theme.text
            }
            PlainText {
                width: parent.width
                visible: row.subtitle.length > 0
                text: row.subtitle
                wrapMode: Text.Wrap
                // Mirrored to the right edge; an address keeps its own left-to-right order.
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontM
                color: Theme.mutedText
            }
        }
        Icon {
            id: chevron
            visible: row.opens
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_left"
            size: Theme.iconBar
            color: Theme.mutedText
        }
    }
}
