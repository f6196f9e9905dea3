import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// The sessions of one class: the date strip and the selected session.
Page {
    id: page
    objectName: "classSessionsPage"
    property var classId
    property string className: "کلاس"
    property string initialDate
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    ClassSessionsPageLogic {
        id: logic
        classId: page.classId
        className: page.className
        initialDate: page.initialDate
        Component.onCompleted: Qt.callLater(start)
        onRevealSelectedDate: Qt.callLater(page.reveal)
    }
    readonly property SessionSchedule schedule: logic.schedule
    // The strip's days are dateScale × their size on the screen; the window already draws
    // everything at the zoom, so in its own units that is dateScale / zoom.
    readonly property real stripUnit: logic.dateScale / Zoom.factor
    readonly property SessionDetail session: logic.session

    // Brings the selected day to the middle of the strip, animated.
    function reveal() {
        const i = page.schedule.selectedIndex
        if (i < 0 || !strip.visible)
            return
        strip.forceLayout()
        const from = strip.contentX
        strip.positionViewAtIndex(i, ListView.Center)
        const to = strip.contentX
        strip.contentX = from
        revealAnimation.from = from
        revealAnimation.to = to
        revealAnimation.restart()
    }

    header: SessionPageAppBar {
        title: logic.title
        canRefresh: !page.schedule.loading
        onBack: logic.close()
        onRefresh: logic.load()
    }

    // What is shown stays while the portal is out of reach, and says so.
    footer: OfflineBar {
        text: logic.offlineText
    }

    ZBusyIndicator {
        anchors.centerIn: parent
        visible: page.schedule.loading
        running: visible
        Accessible.name: StudentWidgets.loadingName
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 12
        visible: !page.schedule.loading && page.schedule.error.length > 0
        PlainText {
            width: parent.width
            text: page.schedule.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.text
        }
        ZButton {
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            text: logic.retryText
            font.family: Theme.fontFamily
            Accessible.name: text
            onClicked: logic.load()
        }
    }

    PlainText {
        objectName: "noSessions"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: !page.schedule.loading && page.schedule.error.length === 0 && !page.schedule.hasSessions
        text: page.schedule.emptyText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        color: Theme.mutedText
    }

    ColumnLayout {
        id: body
        visible: !page.schedule.loading && page.schedule.error.length === 0 && page.schedule.hasSessions
        width: Math.min(parent.width, 1040)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4

        // Schedule header
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            spacing: 2
            PlainText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.schedule.rangeText
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontM
                horizontalAlignment: Text.AlignLeft
            }
            PlainText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.schedule.message
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontM
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "previousSession"
                    enabled: page.schedule.canPrevious
                    Accessible.name: logic.previousName
                    ToolTip.visible: hovered
                    ToolTip.text: logic.previousName
                    contentItem: Icon { name: "chevron_right"; color: parent.enabled ? Theme.primary : Theme.chevronDisabled }
                    onClicked: logic.selectPrevious()
                }
                ToolButton {
                    objectName: "nextSession"
                    enabled: page.schedule.canNext
                    Accessible.name: logic.nextName
                    ToolTip.visible: hovered
                    ToolTip.text: logic.nextName
                    contentItem: Icon { name: "chevron_left"; color: parent.enabled ? Theme.primary : Theme.chevronDisabled }
                    onClicked: logic.selectNext()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "todaySession"
                    visible: page.schedule.showToday
                    flat: true
                    Material.foreground: Theme.primary
                    Accessible.name: logic.todayText
                    onClicked: logic.selectToday()
                    contentItem: Row {
                        spacing: 6
                        Icon { name: "today"; size: Theme.iconS; color: Theme.primary }
                        PlainText {
                            text: logic.todayText
                            color: Theme.primary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontM
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        // Date strip
        ZListView {
            id: strip
            objectName: "dateStrip"
            currentIndex: count > 0 ? page.schedule.selectedIndex : -1
            Layout.fillWidth: true
            Layout.preferredHeight: page.stripUnit * 80
            orientation: ListView.Horizontal
            model: page.schedule.dateRows
            clip: true
            leftMargin: 12
            rightMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOn }
            NumberAnimation { id: revealAnimation; target: strip; property: "contentX"; duration: 220; easing.type: Easing.OutCubic }
            delegate: FocusScope {
                // The day, updated in place when the selection changes.
                readonly property var modelData: model.entry
                width: page.stripUnit * 154
                height: strip.height
                focus: ListView.isCurrentItem
                AbstractButton {
                    id: chip
                    objectName: "dateChip" + index
                    focus: true
                    focusPolicy: Qt.NoFocus
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    anchors.topMargin: 6
                    anchors.bottomMargin: 14
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.weekday + " " + modelData.date
                    Accessible.checked: modelData.selected
                    onClicked: logic.select(modelData.key)
                    background: Rectangle {
                        radius: Theme.radiusL
                        color: modelData.selected ? Theme.selectedFill : Theme.surface
                        border.width: 1
                        border.color: modelData.selected ? Theme.primary : Theme.cardBorder
                    }
                    contentItem: Column {
                        anchors.centerIn: parent
                        width: page.stripUnit * 120
                        PlainText {
                            width: parent.width
                            text: modelData.weekday
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontS
                            color: modelData.selected ? Theme.primary : Theme.mutedText
                        }
                        PlainText {
                            width: parent.width
                            text: modelData.date
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            font.bold: modelData.selected
                            color: modelData.selected ? Theme.primary : Theme.text
                        }
                    }
                }
            }
        }

        // Session content
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ZBusyIndicator {
                anchors.centerIn: parent
                visible: page.session.loading
                running: visible
                Accessible.name: StudentWidgets.loadingName
            }
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                objectName: "noSessionDetail"
                spacing: 10
                visible: !page.session.loading && !page.session.hasDetail
                PlainText {
                    width: parent.width
                    text: page.session.noDetailText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                }
                ZButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: page.session.canRetry
                    text: logic.retryText
                    font.family: Theme.fontFamily
                    Accessible.name: text
                    onClicked: logic.retryDetail()
                }
            }
            Flickable {
                id: detail
                objectName: "sessionDetail"
                anchors.fill: parent
                visible: !page.session.loading && page.session.hasDetail
                contentHeight: detailColumn.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: detailColumn
                    x: 16
                    y: 16
                    width: detail.width - 32
                    spacing: 10

                    PlainText {
                        width: parent.width
                        text: page.session.heading
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontHeading
                        font.bold: true
                        color: Theme.text
                        horizontalAlignment: Text.AlignLeft
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        visible: page.session.times.count > 0
                        Repeater {
                            model: page.session.times
                            Rectangle {
                                width: timeText.implicitWidth + 20
                                height: 30
                                radius: 15
                                color: Theme.chipFill
                                PlainText {
                                    id: timeText
                                    anchors.centerIn: parent
                                    text: modelData
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontM
                                    color: Theme.text
                                }
                            }
                        }
                    }
                    PlainText {
                        width: parent.width
                        visible: text.length > 0
                        text: page.session.note
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                        color: Theme.text
                        horizontalAlignment: Text.AlignLeft
                    }
                    Rectangle {
                        objectName: "attendanceCard"
                        width: parent.width
                        height: attendanceRow.implicitHeight + 24
                        radius: Theme.radiusCard
                        color: Theme.surface
                        border.width: 1
                        border.color: Theme.cardBorder
                        RowLayout {
                            id: attendanceRow
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 12
                            Icon { name: "fact_check"; size: Theme.iconXl; color: Theme.primary }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                PlainText {
                                    Layout.fillWidth: true
                                    text: logic.attendanceTitle
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontBody
                                    font.bold: true
                                    color: Theme.text
                                    horizontalAlignment: Text.AlignLeft
                                }
                                PlainText {
                                    Layout.fillWidth: true
                                    text: page.session.attendanceText
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontM
                                    color: Theme.mutedText
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                        }
                    }
                    PlainText {
                        width: parent.width
                        topPadding: 6
                        text: logic.tasksHeading
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontXl
                        font.bold: true
                        color: Theme.text
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        width: parent.width
                        visible: page.session.tasks.count === 0
                        text: logic.noTasksText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontM
                        color: Theme.mutedText
                        horizontalAlignment: Text.AlignLeft
                    }
                    Repeater {
                        model: page.session.tasks
                        Rectangle {
                            objectName: "taskCard"
                            width: detailColumn.width
                            height: taskColumn.implicitHeight + 24
                            radius: Theme.radiusCard
                            color: Theme.surface
                            border.width: 1
                            border.color: Theme.cardBorder
                            Column {
                                id: taskColumn
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 6
                                Row {
                                    width: parent.width
                                    spacing: 8
                                    Icon {
                                        name: modelData.homework ? "assignment" : "menu_book"
                                        size: Theme.iconBar
                                        color: Theme.primary
                                    }
                                    PlainText {
                                        width: parent.width - 30
                                        text: modelData.title
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontL
                                        font.bold: true
                                        color: Theme.text
                                        wrapMode: Text.Wrap
                                        horizontalAlignment: Text.AlignLeft
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                PlainText {
                                    width: parent.width
                                    text: modelData.kind
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontS
                                    color: Theme.mutedText
                                    horizontalAlignment: Text.AlignLeft
                                }
                                PlainText {
                                    width: parent.width
                                    visible: text.length > 0
                                    text: modelData.description
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontM
                                    color: Theme.text
                                    horizontalAlignment: Text.AlignLeft
                                }
                                LearningFileTile {
                                    width: parent.width
                                    visible: modelData.hasFile
                                    recordJson: modelData.hasFile ? modelData.fileJson : "{}"
                                }
                                PlainText {
                                    width: parent.width
                                    visible: modelData.homework
                                    text: modelData.scoreLine || ""
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontM
                                    font.bold: true
                                    color: Theme.primary
                                    horizontalAlignment: Text.AlignLeft
                                }
                                PlainText {
                                    width: parent.width
                                    visible: text.length > 0
                                    text: modelData.feedback || ""
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontM
                                    color: Theme.text
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.load()
    }
}
