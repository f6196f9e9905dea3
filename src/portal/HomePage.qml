import QtQuick
import QtQuick.Controls
import Zefamo.Frame
import Zefamo.Portal

// The first tab: current classes and chosen courses.
Item {
    id: page
    objectName: "homePage"
    signal seeAllClasses()
    signal seeAllCourses()
    property alias logic: logic

    HomePageLogic {
        id: logic
        Component.onCompleted: start()
    }

    ZBusyIndicator {
        anchors.centerIn: parent
        visible: logic.state === Load.Loading
        running: visible
        Accessible.name: StudentWidgets.loadingName
    }

    ErrorState {
        objectName: "homeError"
        anchors.fill: parent
        visible: logic.state === Load.Failed
        message: logic.errorText
        onRetry: logic.reload()
    }

    Flickable {
        id: list
        objectName: "homeList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: offlineBar.top
        visible: logic.state === Load.Ready
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        PullToRefresh {
            list: list
            onRefresh: logic.reload()
        }

        Column {
            id: content
            x: 16
            y: 12
            width: list.width - 32
            spacing: 6

            SectionTitle {
                width: parent.width
                title: logic.classesTitle
                onSeeAll: page.seeAllClasses()
            }

            EmptyState {
                objectName: "noClasses"
                width: parent.width
                height: 160
                visible: logic.classes.count === 0
                message: logic.noClassesText
            }

            ZListView {
                objectName: "classStrip"
                width: parent.width
                height: 210
                visible: logic.classes.count > 0
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                model: logic.classes
                boundsBehavior: Flickable.StopAtBounds
                delegate: ClassCard {
                    width: 300
                    card: modelData
                    tappable: true
                    focus: ListView.isCurrentItem
                    onTapped: logic.openClass(index)
                }
            }

            Item { width: 1; height: 12 }

            SectionTitle {
                width: parent.width
                title: logic.coursesTitle
                onSeeAll: page.seeAllCourses()
            }

            Item {
                width: parent.width
                height: 160
                visible: logic.coursesLoading
                ZBusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                    Accessible.name: StudentWidgets.loadingName
                }
            }

            EmptyState {
                objectName: "noCourses"
                width: parent.width
                height: 160
                visible: !logic.coursesLoading && logic.courses.count === 0
                message: logic.noCoursesText
            }

            ZListView {
                objectName: "courseStrip"
                width: parent.width
                height: 180
                visible: !logic.coursesLoading && logic.courses.count > 0
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                model: logic.courses
                boundsBehavior: Flickable.StopAtBounds
                delegate: CoursePreview {
                    height: 180
                    course: modelData
                    focus: ListView.isCurrentItem
                }
            }
        }
    }

    // What is shown stays while the portal is out of reach, and says so.
    OfflineBar {
        id: offlineBar
        anchors.bottom: parent.bottom
        width: parent.width
        text: page.logic.offlineText
    }

    ReloadShortcut {
        page: page
        onActivated: logic.reload()
    }
}
