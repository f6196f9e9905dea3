import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zefamo.Frame

// A button whose label is plain text like every other text of the client (the style's own label
// would read markup), in the style's colours.
Button {
    id: control
    contentItem: PlainText {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: !control.enabled ? control.Material.hintTextColor
             : control.flat && control.highlighted ? control.Material.accentColor
             : control.highlighted ? control.Material.primaryHighlightedTextColor
             : control.Material.foreground
        Accessible.ignored: true
    }
}
