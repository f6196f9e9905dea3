import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Account

// The settings of this computer: notifications, the tray, starting with the system, the proxy.
Page {
    id: page
    objectName: "settingsPage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    SettingsPageLogic { id: logic }

    header: TitleAppBar {
        title: logic.texts.title
        onBack: logic.back()
    }

    // One line with a switch at its end; the whole line is read as the switch.
    component SettingSwitch: Switch {
        id: control
        property string hint
        Layout.fillWidth: true
        Accessible.name: control.text
        Accessible.description: control.hint
        // The switch at the end of the line (the left), the texts beside it.
        leftPadding: 4 + 44 + 16
        // Drawn with plain shapes, so that it shows the same with any renderer (the style's handle
        // needs a shader effect).
        indicator: Rectangle {
            implicitWidth: 44
            implicitHeight: 24
            x: 4
            y: control.topPadding + (control.availableHeight - height) / 2
            radius: height / 2
            color: !control.enabled ? Theme.divider : control.checked ? Theme.primary : Theme.faintText
            Rectangle {
                width: 18
                height: 18
                radius: 9
                y: 3
                // On is towards the end of the line: the left, right to left.
                x: (control.checked === control.mirrored) ? 3 : parent.width - width - 3
                color: Theme.surface
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
        contentItem: ColumnLayout {
            spacing: 2
            PlainText {
                Layout.fillWidth: true
                text: control.text
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: control.enabled ? Theme.text : Theme.faintText
                Accessible.ignored: true
            }
            PlainText {
                Layout.fillWidth: true
                visible: control.hint.length > 0
                text: control.hint
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                color: Theme.mutedText
                Accessible.ignored: true
            }
        }
    }

    component SectionHeading: PlainText {
        Layout.fillWidth: true
        Layout.topMargin: 8
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        font.bold: true
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(560, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 8

            SectionHeading { text: logic.texts.desktop }
            SettingSwitch {
                objectName: "notificationsSwitch"
                focus: true
                text: logic.texts.notifications
                hint: logic.texts.notificationsHint
                checked: logic.notifications
                onToggled: logic.notifications = checked
            }
            SettingSwitch {
                objectName: "closeToTraySwitch"
                text: logic.texts.closeToTray
                hint: logic.trayAvailable ? logic.texts.closeToTrayHint : logic.texts.noTray
                enabled: logic.trayAvailable
                checked: logic.closeToTray && logic.trayAvailable
                onToggled: logic.closeToTray = checked
            }
            SettingSwitch {
                id: autostartSwitch
                objectName: "autostartSwitch"
                text: logic.texts.autostart
                checked: logic.startWithSystem
                onToggled: logic.startWithSystem = checked
                Connections {
                    target: logic
                    // A change the system refused puts the switch back.
                    function onStartWithSystemChanged() { autostartSwitch.checked = logic.startWithSystem }
                }
            }

            SectionHeading { text: Zoom.texts.title }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ZButton {
                    objectName: "zoomOutButton"
                    text: "−"
                    font.pixelSize: Theme.fontXl
                    enabled: Zoom.canZoomOut
                    Accessible.name: Zoom.texts.zoomOut
                    onClicked: Zoom.zoomOut()
                }
                PlainText {
                    objectName: "zoomPercent"
                    Layout.minimumWidth: 56
                    text: Zoom.percentText
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontL
                    font.bold: true
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Zoom.texts.title + "، " + text
                }
                ZButton {
                    objectName: "zoomInButton"
                    text: "+"
                    font.pixelSize: Theme.fontXl
                    enabled: Zoom.canZoomIn
                    Accessible.name: Zoom.texts.zoomIn
                    onClicked: Zoom.zoomIn()
                }
                Item { Layout.fillWidth: true }
                ZButton {
                    objectName: "zoomResetButton"
                    flat: true
                    enabled: Zoom.percent !== 100
                    text: Zoom.texts.reset
                    onClicked: Zoom.reset()
                }
            }
            PlainText {
                Layout.fillWidth: true
                text: logic.texts.displayHint
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                color: Theme.mutedText
            }

            SectionHeading { text: logic.texts.files }
            ComboBox {
                objectName: "filesLimitBox"
                Layout.fillWidth: true
                model: logic.filesLimits
                currentIndex: logic.filesLimitIndex
                onActivated: (index) => logic.filesLimitIndex = index
                Accessible.name: logic.texts.filesLimit + "، " + currentText
                font.family: Theme.fontFamily
            }
            PlainText {
                Layout.fillWidth: true
                text: logic.texts.filesHint
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                color: Theme.mutedText
            }
            ZButton {
                objectName: "openDownloadedFiles"
                flat: true
                text: logic.texts.openFiles
                Accessible.name: logic.texts.files
                onClicked: logic.openDownloadedFiles()
            }

            SectionHeading { text: logic.texts.connection }
            ComboBox {
                id: modeBox
                objectName: "proxyModeBox"
                Layout.fillWidth: true
                model: logic.proxyModes
                currentIndex: logic.proxyMode
                onActivated: (index) => logic.proxyMode = index
                Accessible.name: logic.texts.proxyMode + "، " + currentText
                font.family: Theme.fontFamily
            }
            ZTextField {
                id: hostField
                objectName: "proxyHostField"
                Layout.fillWidth: true
                visible: logic.proxyManual
                label: logic.texts.proxyHost
                startIcon: "dns"
                leftToRight: true
                text: logic.proxyHost
                onTextChanged: logic.proxyHost = text
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                onAccepted: portField.input.forceActiveFocus(Qt.TabFocusReason)
            }
            ZTextField {
                id: portField
                objectName: "proxyPortField"
                Layout.fillWidth: true
                visible: logic.proxyManual
                label: logic.texts.proxyPort
                startIcon: "settings_ethernet"
                leftToRight: true
                maximumLength: 5
                text: logic.proxyPort
                onTextChanged: logic.proxyPort = text
                inputMethodHints: Qt.ImhDigitsOnly
                onAccepted: logic.saveProxy()
            }
            PlainText {
                objectName: "proxyError"
                Layout.fillWidth: true
                visible: logic.proxyError.length > 0
                text: logic.proxyError
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                color: Theme.dangerText
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            ZButton {
                objectName: "saveProxyButton"
                Layout.fillWidth: true
                highlighted: true
                enabled: logic.proxyEdited
                text: logic.texts.save
                onClicked: logic.saveProxy()
            }
        }
    }

    Keys.onEscapePressed: logic.back()
}
