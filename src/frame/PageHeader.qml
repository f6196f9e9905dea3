import QtQuick
import Zefamo.Base
import Zefamo.Frame

// Heading block at the top of a page, aligned to the start (right-hand) side.
Column {
    property string title
    property string subtitle
    spacing: 4
    PlainText {
        width: parent.width
        text: parent.title
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontDisplay
        font.bold: true
        color: Theme.text
        horizontalAlignment: Text.AlignLeft
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    PlainText {
        width: parent.width
        text: parent.subtitle
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontM
        color: Theme.mutedText
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }
}
