import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// A vertical list of class cards with their scores; an optional heading and pull-to-refresh.
ZListView {
    id: list
    property var classes: []
    property string heading
    property bool refreshable: false
    signal open(int index)
    signal refresh()

    clip: true
    model: classes
    spacing: 0
    topMargin: 12
    bottomMargin: 12
    boundsBehavior: refreshable ? Flickable.DragOverBounds : Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    header: Item {
        width: list.width
        height: list.heading.length > 0 ? 40 : 0
        visible: list.heading.length > 0
        PlainText {
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            text: list.heading
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontXxl
            font.bold: true
            color: Theme.text
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    delegate: ClassCard {
        x: 16
        width: list.width - 32
        card: modelData
        showScores: true
        tappable: true
        focus: ListView.isCurrentItem
        onTapped: list.open(index)
    }

    PullToRefresh {
        list: list
        visible: list.refreshable && pulled > 4
        onRefresh: if (list.refreshable) list.refresh()
    }
}
