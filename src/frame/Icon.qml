import QtQuick
import Zefamo.Base
import Zefamo.Frame

// A glyph of the icon font, named by its ligature ("person", "lock", "menu", ...).
PlainText {
    property string name
    property int size: Theme.iconL

    text: name
    font.family: Theme.iconFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
