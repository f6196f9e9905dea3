import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame

// The shell's app bar, laid out left to right: profile, the centred logo and name, the menu.
Rectangle {
    id: bar
    property bool profileEnabled: true
    property url logoSource: "qrc:/assets/images/zefa_logo.png"
    signal profile()
    signal menu()

    implicitHeight: Theme.appBarHeight
    color: Theme.primary
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // The menu comes first in the Tab order: it is at the right, where reading starts.
    ToolButton {
        objectName: "menuButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: AppBarTexts.menuName
        contentItem: Icon { name: "menu"; color: Theme.appBarForeground }
        onClicked: bar.menu()
    }

    ToolButton {
        objectName: "profileButton"
        enabled: bar.profileEnabled
        opacity: enabled ? 1 : 0.45
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: AppBarTexts.profileName
        contentItem: Icon { name: "person"; color: Theme.appBarForeground }
        onClicked: bar.profile()
    }

    Row {
        anchors.centerIn: parent
        spacing: 8
        Item {
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: logo
                anchors.fill: parent
                objectName: "appBarLogo"
                source: bar.logoSource
                // Decoded at the size it is drawn, in device pixels at the chosen zoom.
                sourceSize: Qt.size(Math.ceil(30 * Screen.devicePixelRatio * Zoom.factor),
                                    Math.ceil(30 * Screen.devicePixelRatio * Zoom.factor))
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            Icon {
                objectName: "logoFallback"
                anchors.centerIn: parent
                visible: logo.status === Image.Error
                name: "school"
                color: Theme.textOnPrimary
            }
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: "ZEFA"
            color: Theme.appBarForeground
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontXxl
            font.bold: true
            font.letterSpacing: 2
        }
    }

}
