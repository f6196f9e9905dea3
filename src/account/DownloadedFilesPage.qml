import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Account

// The files downloaded on this computer: open one, remove one, or remove them all.
Page {
    id: page
    objectName: "downloadedFilesPage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    DownloadedFilesPageLogic { id: logic }

    header: TitleAppBar {
        title: logic.texts.title
        onBack: logic.back()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            spacing: 8
            PlainText {
                objectName: "filesUsage"
                Layout.fillWidth: true
                text: logic.usage
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontM
                font.bold: true
                color: Theme.strongText
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ZButton {
                objectName: "removeAllFiles"
                flat: true
                visible: logic.files.count > 0
                text: logic.texts.removeAll
                Accessible.name: text
                font.family: Theme.fontFamily
                Material.foreground: Theme.dangerText
                onClicked: removeAllDialog.open()
            }
        }
        PlainText {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: logic.texts.limitHint
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontS
            color: Theme.mutedText
            horizontalAlignment: Text.AlignLeft
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                objectName: "noDownloadedFiles"
                anchors.fill: parent
                visible: logic.files.count === 0
                message: logic.texts.empty
            }

            ZListView {
                id: list
                objectName: "downloadedFileList"
                anchors.fill: parent
                visible: logic.files.count > 0
                model: logic.files
                spacing: 8
                topMargin: 12
                bottomMargin: 12
                clip: true
                focus: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: AbstractButton {
                    id: row
                    required property int index
                    required property string name
                    required property string details
                    required property string description
                    objectName: "downloadedFile" + index
                    x: 16
                    width: list.width - 32
                    padding: 12
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    focus: ListView.isCurrentItem
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: row.description
                    onClicked: logic.open(row.index)
                    Keys.onDeletePressed: logic.remove(row.index)
                    background: Rectangle {
                        radius: Theme.radiusCard
                        color: row.down ? Theme.pressedFill : row.hovered ? Theme.rowHoveredFill : Theme.surface
                        border.width: 1
                        border.color: Theme.divider
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        Icon {
                            name: "insert_drive_file"
                            size: Theme.iconL
                            color: Theme.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            PlainText {
                                Layout.fillWidth: true
                                text: row.name
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontL
                                color: Theme.text
                                horizontalAlignment: Text.AlignLeft
                            }
                            PlainText {
                                Layout.fillWidth: true
                                text: row.details
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontS
                                color: Theme.mutedText
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        ToolButton {
                            objectName: "removeFile" + row.index
                            // The row in focus brings its button into the Tab order, after itself.
                            focusPolicy: row.ListView.isCurrentItem ? Qt.StrongFocus : Qt.NoFocus
                            Accessible.name: logic.texts.remove + "، " + row.name
                            ToolTip.visible: hovered
                            ToolTip.text: logic.texts.remove
                            contentItem: Icon { name: "delete_outline"; color: Theme.dangerText }
                            onClicked: logic.remove(row.index)
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: removeAllDialog
        objectName: "removeAllDialog"
        parent: page
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width - 48, 380)
        title: logic.texts.removeAll
        // The keyboard goes to the question, on the answer that keeps the files.
        onOpened: cancelRemoveAll.forceActiveFocus(Qt.TabFocusReason)
        PlainText {
            objectName: "removeAllQuestion"
            width: removeAllDialog.availableWidth
            text: logic.texts.removeAllQuestion
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.text
            horizontalAlignment: Text.AlignLeft
        }
        footer: DialogButtonBox {
            ZButton {
                id: cancelRemoveAll
                objectName: "cancelRemoveAll"
                flat: true
                text: logic.texts.cancel
                Accessible.name: text
                onClicked: removeAllDialog.close()
            }
            ZButton {
                objectName: "confirmRemoveAll"
                flat: true
                text: logic.texts.removeAll
                Material.foreground: Theme.dangerText
                Accessible.name: text
                onClicked: { logic.removeAll(); removeAllDialog.close() }
            }
        }
    }
}
