import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// The shell's bottom tab bar on narrow windows.
Item {
    id: bar
    objectName: "zefaTabBar"
    property int currentIndex: 0
    // The tabs, each with a label and an icon: a list model with those roles, or an array.
    property var tabs: []
    signal select(int index)

    implicitHeight: 6 + 5 + 58 + 5 + 12

    // Soft shadow (0x18000000, 4 down, blur 12).
    Repeater {
        model: 3
        Rectangle {
            x: box.x - index * 2
            y: box.y + 4 - index
            width: box.width + index * 4
            height: box.height + index * 2
            radius: Theme.radiusCard + index * 2
            color: Theme.tint(Theme.ink, 0.035 - index * 0.01)
        }
    }

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 6
        anchors.bottomMargin: 12
        radius: Theme.radiusCard
        color: Theme.surface

        Row {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            anchors.topMargin: 5
            anchors.bottomMargin: 5

            Repeater {
                id: cells
                model: bar.tabs
                AbstractButton {
                    id: cell
                    objectName: "tab" + index
                    readonly property bool selected: index === bar.currentIndex
                    width: parent.width / Math.max(1, cells.count)
                    height: parent.height
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.checked: selected
                    onClicked: bar.select(index)

                    background: Rectangle {
                        radius: Theme.radiusL
                        color: cell.selected ? Theme.selectedFill : (cell.down ? Theme.tabPressedFill : "transparent")
                        Behavior on color { ColorAnimation { duration: 180 } }
                    }
                    contentItem: Column {
                        topPadding: 7
                        bottomPadding: 7
                        spacing: 3
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: modelData.icon
                            size: Theme.iconM
                            color: cell.selected ? Theme.primary : Theme.tabInactive
                        }
                        PlainText {
                            width: cell.width - 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData.label
                            font.family: Theme.fontFamily
                            font.pixelSize: 9
                            font.bold: cell.selected
                            color: cell.selected ? Theme.primary : Theme.tabInactive
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
