import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Account

// Sign-in page: logo, title, the two fields, recovery and the sign-in button.
Page {
    id: page
    objectName: "loginScreen"
    background: Rectangle { color: Theme.pageBackground }

    property alias logic: logic

    LoginScreenLogic {
        id: logic
        objectName: "loginLogic"
        userName: userField.text
        password: passwordField.text
        onPasswordChanged: if (passwordField.text !== password) passwordField.text = password
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(430, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 14

            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 126
                Layout.preferredHeight: 126

                // A soft violet shadow under the box.
                Repeater {
                    model: 4
                    Rectangle {
                        x: -index * 3
                        y: 6 + index
                        width: 126 + index * 6
                        height: 126 + index * 4
                        radius: Theme.radiusHuge + index * 3
                        color: Theme.tint(Theme.primary, 0.07 - index * 0.014)
                    }
                }

                Rectangle {
                    id: logoBox
                    anchors.fill: parent
                    radius: Theme.radiusHuge
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.logoBorder
                    // The picture's own corners are cut to the box's radius. It is decoded at the
                    // size it is drawn, in device pixels at the chosen zoom: drawn one to one it
                    // needs no mipmaps, which software rendering builds slowly, on the first frame.
                    Image {
                        anchors.fill: parent
                        anchors.margins: 1
                        source: "qrc:/assets/images/zefa_logo.png"
                        sourceSize: Qt.size(Math.ceil(124 * Screen.devicePixelRatio * Zoom.factor),
                                            Math.ceil(124 * Screen.devicePixelRatio * Zoom.factor))
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        Accessible.role: Accessible.Graphic
                        Accessible.name: logic.logoName
                    }
                }
            }

            PlainText {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
                text: logic.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 30
                font.bold: true
                color: Theme.text
            }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                text: logic.subtitleText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontL
                color: Theme.mutedText
            }

            ZTextField {
                id: userField
                objectName: "userNameField"
                Layout.fillWidth: true
                Layout.topMargin: 18
                label: logic.userNameLabel
                startIcon: "person"
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                focus: true
                onAccepted: passwordField.forceActiveFocus()
            }

            ZTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                label: logic.passwordLabel
                startIcon: "lock"
                echoMode: logic.obscure ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: logic.login()
                endItem: ToolButton {
                    objectName: "obscureButton"
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    Accessible.name: logic.obscure ? logic.showPasswordName : logic.hidePasswordName
                    contentItem: Icon {
                        name: logic.obscure ? "visibility" : "visibility_off"
                        size: Theme.iconBar
                        color: Theme.mutedText
                    }
                    background: null
                    onClicked: logic.toggleObscure()
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: forgotButton.implicitHeight
                ZButton {
                    id: forgotButton
                    objectName: "forgotButton"
                    // The start side, which is the right edge in this right-to-left layout.
                    anchors.left: parent.left
                    flat: true
                    Material.foreground: Theme.primary
                    enabled: !logic.busy
                    text: logic.forgotText
                    font.family: Theme.fontFamily
                    Accessible.name: logic.forgotText
                    onClicked: logic.openRecovery()
                }
            }

            ActionButton {
                id: submitButton
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                busy: logic.busy
                text: logic.submitText
                onClicked: logic.login()
            }
        }
    }
}
