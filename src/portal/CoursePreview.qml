import QtQuick
import Zefamo.Ui
import Zefamo.Core as Core

// The small course card of the dashboard; it cannot be tapped.
Rectangle {
    id: root
    property var course: ({})
    width: 250
    radius: 16
    color: "white"
    border.width: 1
    border.color: "#E6E0FA"
    Accessible.role: Accessible.Grouping
    Accessible.name: course.title || ""

    Column {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6
        PlainText {
            width: parent.width
            text: root.course.title || ""
            font.family: Theme.fontFamily
            font.pixelSize: 15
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
            font.pixelSize: 12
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
        text: root.course.selected ? Core.StudentWidgets.selectedText : Core.StudentWidgets.viewText
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.bold: true
        color: Theme.primary
    }
}
