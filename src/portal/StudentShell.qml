import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Portal

// The signed-in home of the client: four tabs, the side rail or the bottom bar, and the menu.
Page {
    id: shell
    objectName: "studentShell"
    property alias logic: logic
    readonly property bool wide: ResponsiveLayoutLogic.isWide(ApplicationWindow.window ? ApplicationWindow.window.width : width)
    background: Rectangle { color: Theme.pageBackground }

    StudentShellLogic {
        id: logic
        Component.onCompleted: start()
    }

    readonly property bool profileAvailable: Routes.canOpen(Routes.ProfilePage)

    header: LogoAppBar {
        objectName: "shellAppBar"
        profileEnabled: shell.profileAvailable
        onProfile: logic.openProfile()
        onMenu: menu.open()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: rail
            objectName: "sideRail"
            visible: shell.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 236
            color: Theme.surface

            Column {
                anchors.fill: parent
                spacing: 4
                PlainText {
                    width: parent.width
                    leftPadding: 24
                    rightPadding: 24
                    topPadding: 24
                    bottomPadding: 16
                    horizontalAlignment: Text.AlignLeft
                    text: logic.productName
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    font.bold: true
                }
                Repeater {
                    model: logic.railTabs
                    ItemDelegate {
                        id: destination
                        objectName: "rail" + index
                        readonly property bool selected: index === logic.currentIndex
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        width: rail.width - 24
                        height: 48
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData.label
                        Accessible.checked: selected
                        onClicked: logic.select(index)
                        background: Rectangle {
                            radius: 24
                            color: destination.selected ? Theme.selectedFill : (destination.hovered ? Theme.navHoveredFill : "transparent")
                            Behavior on color { ColorAnimation { duration: 180 } }
                        }
                        contentItem: Row {
                            spacing: 12
                            leftPadding: 8
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: modelData.icon
                                size: Theme.iconBar
                                color: destination.selected ? Theme.primary : Theme.railIcon
                            }
                            PlainText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontBody
                                font.bold: destination.selected
                                color: destination.selected ? Theme.primary : Theme.strongText
                            }
                        }
                    }
                }
                Item { width: 1; height: 24 }
                Button {
                    objectName: "railAccount"
                    enabled: shell.profileAvailable
                    opacity: enabled ? 1 : 0.45
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    flat: true
                    Accessible.name: logic.accountText
                    onClicked: logic.openProfile()
                    contentItem: Row {
                        spacing: 8
                        Icon { name: "person"; size: Theme.iconM; color: Theme.primary }
                        PlainText {
                            text: logic.accountText
                            color: Theme.primary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        Rectangle {
            visible: shell.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.railDivider
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // A tab's page is built when the tab is shown and only the current one is shown and
            // takes input. Once the student has settled on another screen, the pages of the hidden
            // tabs are let go and built again as they were left when their tab comes back; what
            // they show (and a course choice on its way to the portal) stays with the tabs' logic.
            StackLayout {
                id: pages
                objectName: "shellPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: logic.currentIndex
                readonly property var tabs: [homeTab, myCoursesTab, catalogueTab, historyTab]
                function buildCurrent() {
                    const tab = pages.tabs[pages.currentIndex]
                    if (tab)
                        tab.build()
                }
                function releaseHidden() {
                    for (const tab of pages.tabs) {
                        if (tab !== pages.tabs[pages.currentIndex])
                            tab.release()
                    }
                }
                // The keyboard's place, where it was in the tab left (Ctrl+1 to Ctrl+4 from inside
                // a page), goes to the page shown: it never stays on what is hidden. It lands on the
                // page's first control in sight (a page comes back scrolled as it was left, and that
                // place stays); a page with none yet (still loading) holds it itself.
                function followWithFocus() {
                    const shown = pages.tabs[pages.currentIndex]
                    for (let item = pages.Window.activeFocusItem; item; item = item.parent) {
                        if (item === shown)
                            return
                        if (pages.tabs.indexOf(item) >= 0) {
                            const page = shown.item ? shown.item : shown
                            const first = pages.firstInSight(page)
                            if (first)
                                first.forceActiveFocus(Qt.TabFocusReason)
                            else
                                page.forceActiveFocus(Qt.TabFocusReason)
                            return
                        }
                    }
                }
                // The first stop of the page's focus chain that shows whole within the page and
                // every clipping list or strip around it, so that taking the keyboard scrolls
                // nothing to bring it into view.
                function firstInSight(page) {
                    let item = page.nextItemInFocusChain(true)
                    for (let step = 0; step < 500 && item && item !== page && pages.holds(page, item);
                         ++step) {
                        if (KeyboardSupport.inView(item, page))
                            return item
                        item = item.nextItemInFocusChain(true)
                    }
                    return null
                }
                // Tab from what is no stop of its own (a page holding the keyboard, a list) goes on
                // from there, into the page, rather than from the top of the window; from the page
                // itself, to its first control in sight.
                function stepFrom(event) {
                    // Ctrl or Alt with Tab is left to shortcuts, as Qt's own Tab handling does.
                    if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) {
                        event.accepted = false
                        return
                    }
                    const back = event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier)
                    const from = pages.Window.activeFocusItem
                    const shown = pages.tabs[pages.currentIndex]
                    const onPage = from && shown && (from === shown || from === shown.item)
                    let next = onPage && !back ? pages.firstInSight(from) : null
                    if (!next && from)
                        next = from.nextItemInFocusChain(!back)
                    if (next && next !== from) {
                        next.forceActiveFocus(back ? Qt.BacktabFocusReason : Qt.TabFocusReason)
                        event.accepted = true
                    } else {
                        event.accepted = false
                    }
                }
                Keys.onTabPressed: (event) => pages.stepFrom(event)
                Keys.onBacktabPressed: (event) => pages.stepFrom(event)
                function holds(outer, item) {
                    for (; item; item = item.parent) {
                        if (item === outer)
                            return true
                    }
                    return false
                }
                onCurrentIndexChanged: {
                    pages.buildCurrent()
                    pages.followWithFocus()
                    StudentApp.navigator.leaveKeptScreen()
                }
                Component.onCompleted: pages.buildCurrent()

                Connections {
                    target: StudentApp.navigator
                    function onKeptScreensReleaseRequested() { pages.releaseHidden() }
                }

                KeptTab {
                    id: homeTab
                    logic: HomePageLogic {}
                    sourceComponent: HomePage {
                        objectName: "homeTab"
                        logic: homeTab.logic
                    }
                    Connections {
                        target: homeTab.item
                        function onSeeAllClasses() { logic.openClasses() }
                        function onSeeAllCourses() { logic.seeAllCourses() }
                    }
                }
                KeptTab {
                    id: myCoursesTab
                    logic: StudentCoursesPageLogic { myCourses: true }
                    sourceComponent: StudentCoursesPage {
                        objectName: "myCoursesTab"
                        logic: myCoursesTab.logic
                    }
                }
                KeptTab {
                    id: catalogueTab
                    logic: StudentCoursesPageLogic { myCourses: false }
                    sourceComponent: StudentCoursesPage {
                        objectName: "catalogueTab"
                        logic: catalogueTab.logic
                    }
                }
                KeptTab {
                    id: historyTab
                    logic: StudentHistoryPageLogic {}
                    sourceComponent: StudentHistoryPage {
                        objectName: "historyTab"
                        logic: historyTab.logic
                    }
                }
            }

            // The bottom tabs of a narrow window, built while the window is narrow.
            Loader {
                id: tabBar
                Layout.fillWidth: true
                active: !shell.wide
                visible: active
                sourceComponent: ZefaTabBar {}
            }
            Binding {
                target: tabBar.item
                when: tabBar.item
                property: "currentIndex"
                value: logic.currentIndex
            }
            Binding {
                target: tabBar.item
                when: tabBar.item
                property: "tabs"
                value: logic.barTabs
            }
            Connections {
                target: tabBar.item
                function onSelect(index) { logic.select(index) }
            }
        }
    }

    Popup {
        id: menu
        objectName: "menuSheet"
        parent: shell
        width: shell.width
        y: shell.height - implicitHeight
        height: implicitHeight
        modal: true
        focus: true
        padding: 0
        topPadding: 12
        bottomPadding: 16
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: Theme.surface
            radius: Theme.radiusXxl
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 20
                color: Theme.surface
            }
            Rectangle {
                width: 40
                height: 4
                radius: Theme.radiusHair
                color: Theme.inputBorder
                anchors.horizontalCenter: parent.horizontalCenter
                y: 6
            }
        }
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }
        contentHeight: logic.menuRows.count * 52
        contentItem: Column {
            id: rows
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            Repeater {
                // The rows are built while the sheet is shown.
                model: menu.visible ? logic.menuRows : null
                ItemDelegate {
                    objectName: "menuRow" + index
                    width: menu.width
                    height: 52
                    enabled: modelData.available
                    focusPolicy: Qt.StrongFocus
                    focus: index === 0
                    Accessible.name: modelData.title
                    Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    onClicked: {
                        menu.close()
                        logic.openMenuRow(index)
                    }
                    contentItem: Row {
                        spacing: 14
                        leftPadding: 12
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.icon
                            size: Theme.iconBar
                            color: modelData.available ? Theme.primary : Theme.menuIconDisabled
                        }
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontL
                            color: modelData.available ? Theme.text : Theme.faintText
                        }
                    }
                }
            }
        }
    }

    // Ctrl+1 to Ctrl+4 switch the tabs while the shell is shown.
    Instantiator {
        model: Shortcuts.keys("tabs")
        delegate: Shortcut {
            required property int index
            required property string modelData
            sequence: modelData
            enabled: shell.visible
            onActivated: logic.select(index)
        }
    }
}
