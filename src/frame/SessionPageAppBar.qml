import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// A TitleAppBar with a refresh button; the button is disabled while no refresh is offered.
TitleAppBar {
    id: bar
    property bool canRefresh: true
    signal refresh()

    action: Component {
        ToolButton {
            objectName: "refreshButton"
            enabled: bar.canRefresh
            Accessible.name: AppBarTexts.refreshName
            ToolTip.visible: hovered
            ToolTip.text: AppBarTexts.refreshName
            contentItem: Icon {
                name: "refresh"
                color: Theme.appBarForeground
                opacity: parent.enabled ? 1 : 0.4
            }
            onClicked: bar.refresh()
        }
    }
}
