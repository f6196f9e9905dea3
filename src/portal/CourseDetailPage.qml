import QtQuick
import QtQuick.Controls
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// One chosen course with its learning files.
Page {
    id: page
    objectName: "courseDetailPage"
    property var courseId
    property string courseTitle
    property alias logic: logic
    background: Rectangle { color: Theme.pageBackground }

    CourseDetailPageLogic {
        id: logic
        courseId: page.courseId
        courseTitle: page.courseTitle
        Component.onCompleted: start()
    }

    header: TitleAppBar {
        title: page.courseTitle
        onBack: logic.close()
    }

    // What is shown stays while the portal is out of reach, and says so.
    footer: OfflineBar {
        text: logic.offlineText
    }

    ZBusyIndicator {
        objectName: "courseDetailProgress"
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

    Flickable {
        id: scroller
        objectName: "courseDetailList"
        anchors.fill: parent
        visible: logic.state === Load.Ready
        contentHeight: Math.max(height + 1, content.implicitHeight + 32)
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        PullToRefresh {
            list: scroller
            onRefresh: logic.reload()
        }

        Column {
            id: content
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 10

            PlainText {
                width: parent.width
                text: logic.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontDisplay
                font.bold: true
                color: Theme.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainText {
                width: parent.width
                text: logic.teacherLine
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.mutedText
                horizontalAlignment: Text.AlignLeft
            }
            PlainText {
                width: parent.width
                visible: text.length > 0
                text: logic.description
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            PlainText {
                width: parent.width
                topPadding: 8
                text: logic.filesHeading
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontTitle
                font.bold: true
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
            }
            EmptyState {
                objectName: "noCourseFiles"
                width: parent.width
                height: 160
                visible: logic.files.count === 0
                message: logic.emptyText
            }
            Repeater {
                model: logic.state === Load.Ready ? logic.files : []
                LearningFileTile {
                    width: content.width
                    recordJson: modelData
                }
            }
        }
    }

    ReloadShortcut {
        page: page
        onActivated: logic.reload()
    }
}
