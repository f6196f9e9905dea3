import QtQuick
import Zefamo.Base
import Zefamo.Frame

// The small course card of the dashboard; it cannot be tapped.
Rectangle {
    id: root
    property var course: ({})
    width: 250
    radius: Theme.radiusSheet
    color: Theme.surface
    border.width: 1
    border.color: Theme.cardBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: course.title || ""
    // Then the rest of what the card shows, in reading order.
    Accessible.description: [root.course.description || "",
                             root.course.selected ? StudentWidgets.selectedText : StudentWidgets.viewText]
                            .filter(function (part) { return part.length > 0 }).join("، ")

    Column {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6
        PlainText {
            width: parent.width
            text: root.course.title || ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontL
            font.bold: true
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        PlainText {
            width: parent.width
            text: root.course.description || ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontS
            color: Theme.mutedText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
    PlainText {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 14
        text: root.course.selected ? StudentWidgets.selectedText : StudentWidgets.viewText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontM
        font.bold: true
        color: Theme.primary
    }
}
