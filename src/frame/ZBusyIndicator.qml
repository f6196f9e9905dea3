import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// The style's progress indicator, gone at once when it stops. The style's own fades out over a
// quarter of a second, unseen where the indicator is hidden as it stops, and the window draws
// every frame of that fade: on a computer that draws in software, at every load that ends.
BusyIndicator {
    id: control
    contentItem: BusyIndicatorImpl {
        implicitWidth: control.Material.touchTarget
        implicitHeight: control.Material.touchTarget
        color: control.Material.accentColor
        running: control.running
        opacity: control.running ? 1 : 0
    }
}
