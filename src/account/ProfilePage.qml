import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Account

// Who is signed in and the account's actions.
Page {
    id: page
    objectName: "profilePage"
    property alias logic: logic
    // The rows about the application's distribution (recommending it, writing to support), which
    // the application places in the account card; they signal `notice(text)`.
    property Component distributionRows: null
    background: Rectangle { color: Theme.pageBackground }

    ProfilePageLogic {
        id: logic
        objectName: "profileLogic"
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: logic.texts.title
        onBack: StudentApp.navigator.pop()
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
            width: Math.min(560, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 10

            Rectangle {
                objectName: "avatar"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 92
                implicitHeight: 92
                radius: 46
                color: Theme.selectedFill
                border.width: 1
                border.color: Theme.logoBorder
                Accessible.role: Accessible.Graphic
                Accessible.name: logic.texts.avatar
                PlainText {
                    objectName: "avatarLetter"
                    anchors.centerIn: parent
                    text: logic.avatarLetter
                    font.family: Theme.fontFamily
                    font.pixelSize: 40
                    font.bold: true
                    color: Theme.primary
                    Accessible.ignored: true
                }
            }
            PlainText {
                objectName: "profileName"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                // A name of any length takes at most two lines; the screen reader hears it whole.
                maximumLineCount: 2
                elide: Text.ElideRight
                text: logic.displayName
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontDisplay
                font.bold: true
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                text: logic.texts.caption
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.mutedText
            }

            Rectangle {
                objectName: "accountCard"
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: cardRows.implicitHeight
                radius: Theme.radiusXl
                color: Theme.surface
                border.width: 1
                border.color: Theme.divider
                clip: true

                Column {
                    id: cardRows
                    width: parent.width

                    CardRow {
                        objectName: "changePasswordRow"
                        width: parent.width
                        iconName: "password"
                        title: logic.texts.changePassword
                        subtitle: logic.texts.changePasswordHint
                        enabled: !logic.signingOut
                        focus: true
                        onClicked: logic.openChangePassword()
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.divider }
                    CardRow {
                        objectName: "settingsRow"
                        width: parent.width
                        iconName: "settings"
                        title: logic.texts.settings
                        subtitle: logic.texts.settingsHint
                        enabled: !logic.signingOut
                        onClicked: logic.openSettings()
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.divider }
                    CardRow {
                        objectName: "downloadedFilesRow"
                        width: parent.width
                        iconName: "download_done"
                        title: logic.texts.downloadedFiles
                        subtitle: logic.texts.downloadedFilesHint
                        enabled: !logic.signingOut
                        onClicked: logic.openDownloadedFiles()
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.divider }
                    CardRow {
                        objectName: "shortcutsRow"
                        width: parent.width
                        iconName: "keyboard"
                        title: Shortcuts.texts.title
                        subtitle: logic.texts.shortcutsHint
                        onClicked: Shortcuts.showList()
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.divider }
                    Loader {
                        id: distributionLoader
                        width: parent.width
                        active: page.distributionRows !== null
                        sourceComponent: page.distributionRows
                        onLoaded: item.width = Qt.binding(() => distributionLoader.width)
                    }
                    Connections {
                        target: distributionLoader.item
                        ignoreUnknownSignals: true
                        function onNotice(text) { noticeStrip.show(text) }
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.divider }
                    CardRow {
                        objectName: "aboutRow"
                        width: parent.width
                        iconName: "info_outline"
                        title: logic.texts.about
                        subtitle: logic.texts.aboutHint
                        opens: false
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.divider }
                    CardRow {
                        objectName: "privacyRow"
                        width: parent.width
                        iconName: "privacy_tip"
                        title: logic.texts.privacy
                        subtitle: logic.texts.privacyHint
                        onClicked: licences.open()
                    }
                }
            }

            Button {
                id: logoutButton
                objectName: "logoutButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: 52
                enabled: !logic.signingOut
                Accessible.name: logic.texts.logout
                onClicked: logic.logout()
                background: Rectangle {
                    radius: Theme.radiusSheet
                    color: logoutButton.down ? Theme.dangerPressedFill : (logoutButton.hovered ? Theme.dangerHoveredFill : "transparent")
                    border.width: 1
                    border.color: Theme.dangerBorder
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "logout"
                            size: Theme.iconBar
                            color: Theme.signOutText
                        }
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: logic.texts.logout
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontXl
                            font.weight: Font.DemiBold
                            color: Theme.signOutText
                        }
                    }
                }
            }
        }
    }

    LicencesDialog {
        id: licences
        logic: logic
    }

    // The brief message strip at the bottom of the window (not a toast, not a dialog).
    Rectangle {
        id: noticeStrip
        objectName: "noticeStrip"
        property string text
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: noticeText.implicitHeight + 24
        radius: Theme.radiusM
        color: Theme.noticeFill
        visible: opacity > 0
        opacity: 0
        Behavior on opacity { NumberAnimation { duration: 160 } }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text

        function show(message) {
            text = message
            opacity = 1
            hideTimer.restart()
        }
        Timer {
            id: hideTimer
            interval: 5000
            onTriggered: noticeStrip.opacity = 0
        }
        PlainText {
            id: noticeText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 16
            text: noticeStrip.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: Theme.textOnPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
    }
}
