import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// The app bar of every page but the shell, laid out left to right: back, centred title, action.
Rectangle {
    id: bar
    property string title
    property Component action: null
    signal back()

    implicitHeight: Theme.appBarHeight
    color: Theme.primary
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // The action comes first in the Tab order: it is at the right, where reading starts.
    Loader {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        sourceComponent: bar.action
    }

    ToolButton {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        Accessible.name: AppBarTexts.backName
        contentItem: Icon { name: "chevron_left"; size: Theme.iconXxl; color: Theme.appBarForeground }
        onClicked: bar.back()
    }

    PlainText {
        objectName: "appBarTitle"
        anchors.centerIn: parent
        width: parent.width - 2 * 56
        text: bar.title
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        color: Theme.appBarForeground
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontXl
        font.bold: true
        LayoutMirroring.enabled: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

}
