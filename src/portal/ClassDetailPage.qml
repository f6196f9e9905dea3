import QtQuick
import QtQuick.Controls
import Zefamo.Ui
import Zefamo.Core as Core

// A class opened from a list.
Page {
    id: page
    objectName: "classDetailPage"
    property string recordJson
    background: Rectangle { color: Theme.pageBackground }

    Core.ClassDetailPage {
        id: logic
        recordJson: page.recordJson
    }

    header: TitleAppBar {
        title: logic.title
        onBack: logic.close()
    }
    Keys.onEscapePressed: logic.close()

    Flickable {
        anchors.fill: parent
        contentHeight: card.implicitHeight + 32
        ClassCard {
            id: card
            x: 16
            y: 16
            width: parent.width - 32
            card: logic.card
            showScores: true
        }
    }
}
