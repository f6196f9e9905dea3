import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// The one keyboard focus indicator of the client. It follows whatever control has the keyboard
// focus in its window and draws the same two-tone ring around it: dark violet outside, white inside,
// so that it reads on white cards and on the purple app bar alike. It shows while the student works
// by keyboard and hides at the next pointer press.
Item {
    id: ring
    objectName: "focusRing"
    property Window window: null
    readonly property Item target: window ? window.activeFocusItem : null
    readonly property bool active: KeyboardSupport.focusVisible && KeyboardSupport.marksFocus(target)

    visible: active && width > 0
    z: 100000
    enabled: false

    function follow() {
        if (!ring.active || !ring.parent)
            return
        const r = KeyboardSupport.boundsIn(ring.target, ring.parent)
        ring.x = r.x - 4
        ring.y = r.y - 4
        ring.width = r.width + 8
        ring.height = r.height + 8
        ring.radius = KeyboardSupport.cornerRadius(ring.target) + 4
    }
    property real radius: Theme.radiusS

    onTargetChanged: follow()
    onActiveChanged: follow()
    Connections {
        target: ring.window
        function onAfterAnimating() { ring.follow() }
    }
    Connections {
        target: ring.target
        ignoreUnknownSignals: true
        function onWidthChanged() { ring.follow() }
        function onHeightChanged() { ring.follow() }
    }

    Rectangle {
        anchors.fill: parent
        radius: ring.radius
        color: "transparent"
        border.width: 2.5
        border.color: Theme.focusRing
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2.5
            radius: Math.max(0, ring.radius - 2.5)
            color: "transparent"
            border.width: 2
            border.color: Theme.focusHalo
        }
    }
}
