import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Account

// Password recovery in three steps: account details, the SMS code, the new password.
Page {
    id: page
    objectName: "passwordRecoveryPage"
    property alias logic: logic
    readonly property bool backAllowed: logic.backAllowed
    background: Rectangle { color: Theme.pageBackground }

    PasswordRecoveryPageLogic {
        id: logic
        objectName: "recoveryLogic"
        onFocusReleased: {
            page.focusWhenIdle = true
            scroller.forceActiveFocus()
        }
    }
    property bool focusWhenIdle: false
    readonly property bool busy: logic.busy
    readonly property int step: logic.step
    onBusyChanged: {
        if (!busy && focusWhenIdle) {
            focusWhenIdle = false
            Qt.callLater(focusStep)
        }
    }
    onStepChanged: Qt.callLater(focusStep)

    // The first field of the step shown, as a student reads it.
    function focusStep() {
        if (logic.busy)
            return
        if (logic.step === 0)
            userField.forceActiveFocus(Qt.TabFocusReason)
        else if (logic.step === 1)
            (codeField.enabled ? codeField : resendButton).forceActiveFocus(Qt.TabFocusReason)
        else
            newPasswordField.forceActiveFocus(Qt.TabFocusReason)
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
                name: "lock_reset"
                size: Theme.iconEmpty
                color: Theme.primary
            }
            PlainText {
                objectName: "recoveryStepLine"
                Layout.alignment: Qt.AlignHCenter
                text: logic.stepLine
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.mutedText
            }
            PlainText {
                objectName: "recoveryStepTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: logic.stepTitle
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontDisplay
                font.bold: true
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            // Step 0: the account.
            PlainText {
                visible: logic.step === 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: logic.texts.intro
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.mutedText
            }
            ZTextField {
                id: userField
                objectName: "recoveryUserName"
                visible: logic.step === 0
                enabled: !logic.busy
                Layout.fillWidth: true
                label: logic.texts.userName
                startIcon: "person"
                text: logic.userName
                onTextChanged: logic.userName = text
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                focus: true
                onAccepted: mobileField.forceActiveFocus(Qt.TabFocusReason)
            }
            ZTextField {
                id: mobileField
                objectName: "recoveryMobile"
                visible: logic.step === 0
                enabled: !logic.busy
                Layout.fillWidth: true
                label: logic.texts.mobile
                startIcon: "phone"
                leftToRight: true
                text: logic.mobile
                onTextChanged: logic.mobile = text
                inputMethodHints: Qt.ImhDialableCharactersOnly
                onAccepted: logic.sendCode()
            }
            ActionButton {
                objectName: "recoverySend"
                visible: logic.step === 0
                Layout.fillWidth: true
                Layout.topMargin: 4
                busy: logic.busy
                enabled: !logic.busy && logic.resendSeconds === 0
                text: logic.sendButtonText
                onClicked: logic.sendCode()
            }

            // Steps 1 and 2: where the code went and how long it holds.
            PlainText {
                objectName: "recoverySentTo"
                visible: logic.step > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: logic.sentToText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.text
            }
            PlainText {
                visible: logic.step > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: logic.texts.spam
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontM
                color: Theme.mutedText
            }
            PlainText {
                objectName: "recoveryValidity"
                visible: logic.step > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: logic.validityText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                font.bold: true
                color: logic.validSeconds === 0 ? Theme.failureText : Theme.primary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // Step 1: the code.
            ZTextField {
                id: codeField
                objectName: "recoveryCode"
                visible: logic.step === 1
                enabled: !logic.busy && logic.validSeconds > 0
                Layout.fillWidth: true
                label: logic.texts.code
                startIcon: "sms"
                leftToRight: true
                maximumLength: 6
                text: logic.code
                onTextChanged: logic.code = text
                inputMethodHints: Qt.ImhDigitsOnly
                onAccepted: logic.verifyCode()
            }
            PlainText {
                objectName: "recoveryCodeCount"
                visible: logic.step === 1
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 8
                Layout.topMargin: -8
                text: codeField.text.length + "/6"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                color: Theme.mutedText
                Accessible.name: logic.texts.codeCount + " " + text
            }
            ActionButton {
                objectName: "recoveryVerify"
                visible: logic.step === 1
                Layout.fillWidth: true
                busy: logic.busy
                enabled: !logic.busy && logic.validSeconds > 0
                text: logic.texts.verify
                onClicked: logic.verifyCode()
            }
            ZButton {
                id: resendButton
                objectName: "recoveryResend"
                visible: logic.step === 1
                Layout.alignment: Qt.AlignHCenter
                flat: true
                Material.foreground: Theme.primary
                enabled: !logic.busy && logic.resendSeconds === 0
                text: logic.resendButtonText
                font.family: Theme.fontFamily
                Accessible.name: text
                onClicked: logic.sendCode()
            }
            ZButton {
                objectName: "recoveryEdit"
                visible: logic.step === 1
                Layout.alignment: Qt.AlignHCenter
                flat: true
                Material.foreground: Theme.primary
                enabled: !logic.busy
                text: logic.texts.editAccount
                font.family: Theme.fontFamily
                Accessible.name: text
                onClicked: logic.back()
            }

            // Step 2: the new password.
            ZTextField {
                id: newPasswordField
                objectName: "recoveryNewPassword"
                visible: logic.step === 2
                enabled: !logic.busy
                Layout.fillWidth: true
                label: logic.texts.newPassword
                startIcon: "lock"
                text: logic.newPassword
                onTextChanged: logic.newPassword = text
                echoMode: logic.obscure ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: repeatField.forceActiveFocus(Qt.TabFocusReason)
                endItem: ToolButton {
                    objectName: "recoveryObscure"
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    enabled: !logic.busy
                    Accessible.name: logic.obscure ? logic.texts.show : logic.texts.hide
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.text: Accessible.name
                    contentItem: Icon {
                        name: logic.obscure ? "visibility" : "visibility_off"
                        size: Theme.iconBar
                        color: Theme.mutedText
                    }
                    background: null
                    onClicked: logic.toggleObscure()
                }
            }
            ZTextField {
                id: repeatField
                objectName: "recoveryRepeat"
                visible: logic.step === 2
                enabled: !logic.busy
                Layout.fillWidth: true
                label: logic.texts.repeat
                startIcon: "lock"
                text: logic.repeatPassword
                onTextChanged: logic.repeatPassword = text
                echoMode: logic.obscure ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: logic.resetPassword()
            }
            ActionButton {
                objectName: "recoverySave"
                visible: logic.step === 2
                Layout.fillWidth: true
                Layout.topMargin: 4
                busy: logic.busy
                text: logic.texts.save
                onClicked: logic.resetPassword()
            }
        }
    }
}
