import QtQuick
import QtQuick.Controls
import Zefamo.Ui
import Zefamo.Core as Core

// A TitleAppBar with a refresh button; the button is disabled while no refresh is offered.
TitleAppBar {
    id: bar
    property bool canRefresh: true
    signal refresh()

    action: Component {
        ToolButton {
            objectName: "refreshButton"
            enabled: bar.canRefresh
            Accessible.name: Core.AppBarTexts.refreshName
            ToolTip.visible: hovered
            ToolTip.text: Core.AppBarTexts.refreshName
            contentItem: Icon {
                name: "refresh"
                color: Theme.appBarForeground
                opacity: parent.enabled ? 1 : 0.4
            }
            onClicked: bar.refresh()
        }
    }
}
