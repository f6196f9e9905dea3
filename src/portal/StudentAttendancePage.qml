import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// Every attendance entry of the student, with the number of absences.
Page {
    id: page
    objectName: "attendancePage"
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    readonly property var colours: ({ absent: Theme.absent, late: Theme.late, present: Theme.present })
    readonly property var icons: ({ absent: "cancel", late: "schedule", present: "check_circle" })

    StudentAttendancePageLogic {
        id: logic
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: logic.title
        onBack: logic.close()
    }

    // What is shown stays while the portal is out of reach, and says so.
    footer: OfflineBar {
        text: logic.offlineText
    }

    ZBusyIndicator {
        anchors.centerIn: parent
        visible: logic.state === Load.Loading
        running: visible
        Accessible.name: StudentWidgets.loadingName
    }
    ErrorState {
        anchors.fill: parent
        visible: logic.state === Load.Failed
        message: logic.errorText
        onRetry: logic.reload()
    }
    EmptyState {
        objectName: "noAttendance"
        anchors.fill: parent
        visible: logic.state === Load.Ready && logic.entries.count === 0
        message: logic.emptyText
    }

    ZListView {
        id: list
        objectName: "attendanceList"
        anchors.fill: parent
        visible: logic.state === Load.Ready && logic.entries.count > 0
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
                Accessible.role: Accessible.StaticText
                Accessible.name: logic.absenceTitle + "، " + logic.summaryLine
                x: 16
                width: parent.width - 32
                height: 72
                radius: Theme.radiusCard
                color: Theme.surface
                border.width: 1
                border.color: Theme.absenceBorder
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Icon { name: "event_busy"; size: Theme.iconXxl; color: Theme.absenceIcon }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainText {
                            Layout.fillWidth: true
                            text: logic.absenceTitle
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontL
                            font.bold: true
                            color: Theme.text
                            horizontalAlignment: Text.AlignLeft
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: logic.summaryLine
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontS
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
            // The class, the date and teacher (and any note), then the status.
            Accessible.name: [modelData.title, modelData.subtitle.replace(/\n/g, "، "), modelData.label]
                             .filter(function (part) { return part.length > 0 }).join("، ")
            onClicked: logic.openEntry(index)
            background: Rectangle {
                radius: Theme.radiusCard
                color: row.down ? Theme.pressedFill : Theme.surface
                border.width: 1
                border.color: Theme.divider
            }
            contentItem: RowLayout {
                spacing: 12
                Icon {
                    name: page.icons[modelData.kind]
                    size: Theme.iconXl
                    color: page.colours[modelData.kind]
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainText {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontL
                        font.bold: true
                        color: Theme.text
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        Layout.fillWidth: true
                        text: modelData.subtitle
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontS
                        color: Theme.mutedText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                PlainText {
                    text: modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontM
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
