import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Ui
import Zefamo.Core as Core

// Every attendance entry of the student, with the number of absences.
Page {
    id: page
    objectName: "attendancePage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    readonly property var colours: ({ absent: "#D32F2F", late: "#EF6C00", present: "#2E7D32" })
    readonly property var icons: ({ absent: "cancel", late: "schedule", present: "check_circle" })

    Core.StudentAttendancePage {
        id: logic
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: logic.title
        onBack: logic.close()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: logic.state === Core.Load.Loading
        running: visible
        Accessible.name: Core.StudentWidgets.loadingName
    }
    ErrorState {
        anchors.fill: parent
        visible: logic.state === Core.Load.Failed
        message: logic.errorText
        onRetry: logic.reload()
    }
    EmptyState {
        objectName: "noAttendance"
        anchors.fill: parent
        visible: logic.state === Core.Load.Ready && logic.entries.length === 0
        message: logic.emptyText
    }

    ZListView {
        id: list
        objectName: "attendanceList"
        anchors.fill: parent
        visible: logic.state === Core.Load.Ready && logic.entries.length > 0
        model: logic.entries
        spacing: 8
        topMargin: 12
        bottomMargin: 12
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: summary.height + 8
            Rectangle {
                id: summary
                objectName: "absenceSummary"
                x: 16
                width: parent.width - 32
                height: 72
                radius: 14
                color: "white"
                border.width: 1
                border.color: "#FFE0CC"
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Icon { name: "event_busy"; size: 28; color: "#E64A19" }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainText {
                            Layout.fillWidth: true
                            text: logic.absenceTitle
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                            color: Theme.text
                            horizontalAlignment: Text.AlignLeft
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: logic.summaryLine
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.mutedText
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
        }

        delegate: AbstractButton {
            id: row
            x: 16
            width: list.width - 32
            padding: 12
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            enabled: logic.sessionsAvailable
            focus: ListView.isCurrentItem
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title + "، " + modelData.label
            onClicked: logic.openEntry(index)
            background: Rectangle {
                radius: 14
                color: row.down ? "#F6F3FF" : "white"
                border.width: 1
                border.color: "#ECE9F5"
            }
            contentItem: RowLayout {
                spacing: 12
                Icon {
                    name: page.icons[modelData.kind]
                    size: 26
                    color: page.colours[modelData.kind]
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainText {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                        color: Theme.text
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        Layout.fillWidth: true
                        text: modelData.subtitle
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.mutedText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                PlainText {
                    text: modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                    color: page.colours[modelData.kind]
                }
            }
        }

        PullToRefresh {
            list: list
            onRefresh: logic.reload()
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.reload()
    }
}
