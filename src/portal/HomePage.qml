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
    required property HomePageLogic logic

    // Where the page and its two strips stand, for building it again as it was left.
    function viewState() {
        return { y: list.contentY, classes: ListPlace.take(classStrip), courses: ListPlace.take(courseStrip) }
    }
    function restoreView(kept) {
        // Not past the end, if there is less to show than when the page went.
        list.contentY = Math.max(0, Math.min(kept.y, list.contentHeight - list.height))
        ListPlace.restore(classStrip, kept.classes)
        ListPlace.restore(courseStrip, kept.courses)
    }

    ZBusyIndicator {
        anchors.centerIn: parent
        visible: page.logic.state === Load.Loading
        running: visible
        Accessible.name: StudentWidgets.loadingName
    }

    ErrorState {
        objectName: "homeError"
        anchors.fill: parent
        visible: page.logic.state === Load.Failed
        message: page.logic.errorText
        onRetry: page.logic.reload()
    }

    Flickable {
        id: list
        objectName: "homeList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: offlineBar.top
        visible: page.logic.state === Load.Ready
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        PullToRefresh {
            list: list
            onRefresh: page.logic.reload()
        }

        Column {
            id: content
            x: 16
            y: 12
            width: list.width - 32
            spacing: 6

            SectionTitle {
                width: parent.width
                title: page.logic.classesTitle
                onSeeAll: page.seeAllClasses()
            }

            EmptyState {
                objectName: "noClasses"
                width: parent.width
                height: 160
                visible: page.logic.classes.count === 0
                message: page.logic.noClassesText
            }

            ZListView {
                id: classStrip
                objectName: "classStrip"
                width: parent.width
                height: 210
                visible: page.logic.classes.count > 0
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                model: page.logic.classes
                boundsBehavior: Flickable.StopAtBounds
                delegate: ClassCard {
                    width: 300
                    card: modelData
                    tappable: true
                    focus: ListView.isCurrentItem
                    onTapped: page.logic.openClass(index)
                }
            }

            Item { width: 1; height: 12 }

            SectionTitle {
                width: parent.width
                title: page.logic.coursesTitle
                onSeeAll: page.seeAllCourses()
            }

            Item {
                width: parent.width
                height: 160
                visible: page.logic.coursesLoading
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
                visible: !page.logic.coursesLoading && page.logic.courses.count === 0
                message: page.logic.noCoursesText
            }

            ZListView {
                id: courseStrip
                objectName: "courseStrip"
                width: parent.width
                height: 180
                visible: !page.logic.coursesLoading && page.logic.courses.count > 0
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                model: page.logic.courses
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
        onActivated: page.logic.reload()
    }
}
