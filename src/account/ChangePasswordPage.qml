import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Account

// The current password and the new one twice; the student stays signed in.
Page {
    id: page
    objectName: "changePasswordPage"
    property alias logic: logic
    readonly property bool backAllowed: logic.backAllowed
    background: Rectangle { color: Theme.pageBackground }

    ChangePasswordPageLogic {
        id: logic
        objectName: "changePasswordLogic"
        onFocusReleased: {
            page.focusWhenIdle = true
            scroller.forceActiveFocus()
        }
    }
    property bool focusWhenIdle: false
    readonly property bool saving: logic.saving
    onSavingChanged: {
        if (!saving && focusWhenIdle) {
            focusWhenIdle = false
            currentField.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    header: TitleAppBar {
        title: logic.texts.title
        onBack: logic.back()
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
            width: Math.min(520, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 12

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "password"
                size: Theme.iconEmpty
                color: Theme.primary
            }
            PlainText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: logic.texts.intro
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.mutedText
            }
            ZTextField {
                id: currentField
                objectName: "currentPasswordField"
                Layout.fillWidth: true
                enabled: !logic.saving
                label: logic.texts.current
                startIcon: "lock"
                text: logic.currentPassword
                onTextChanged: logic.currentPassword = text
                echoMode: logic.hidden ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                focus: true
                onAccepted: newField.forceActiveFocus(Qt.TabFocusReason)
            }
            ZTextField {
                id: newField
                objectName: "newPasswordField"
                Layout.fillWidth: true
                enabled: !logic.saving
                label: logic.texts.newPassword
                startIcon: "lock"
                text: logic.newPassword
                onTextChanged: logic.newPassword = text
                echoMode: logic.hidden ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: repeatField.forceActiveFocus(Qt.TabFocusReason)
            }
            ZTextField {
                id: repeatField
                objectName: "repeatPasswordField"
                Layout.fillWidth: true
                enabled: !logic.saving
                label: logic.texts.repeat
                startIcon: "lock"
                text: logic.repeatPassword
                onTextChanged: logic.repeatPassword = text
                echoMode: logic.hidden ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: logic.save()
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: toggle.implicitHeight
                Button {
                    id: toggle
                    objectName: "showPasswordsButton"
                    // The start of the line: the right edge in this layout.
                    anchors.left: parent.left
                    flat: true
                    enabled: !logic.saving
                    Accessible.name: logic.toggleText
                    onClicked: logic.toggleHidden()
                    contentItem: Row {
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: logic.hidden ? "visibility" : "visibility_off"
                            size: Theme.iconM
                            color: toggle.enabled ? Theme.primary : Theme.mutedText
                        }
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: logic.toggleText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            color: toggle.enabled ? Theme.primary : Theme.mutedText
                        }
                    }
                }
            }
            ActionButton {
                objectName: "savePasswordButton"
                Layout.fillWidth: true
                busy: logic.saving
                text: logic.texts.save
                onClicked: logic.save()
            }
        }
    }
}
