import QtQuick

// One tab of the signed-in home: its logic, which lives as long as the home does, and its page
// (a file of this module taking `logic`), built while it is needed and built again as it was left
// through the page's viewState() and restoreView().
Loader {
    id: tab
    required property var logic
    required property string page
    required property string name
    // Where the page stood when it was let go.
    property var kept: null

    function build() {
        tab.logic.start()
        if (!tab.item)
            tab.setSource(Qt.resolvedUrl(tab.page), { objectName: tab.name, logic: tab.logic })
    }
    function release() {
        if (!tab.item)
            return
        tab.kept = tab.viewOf(tab.item)
        tab.source = ""
    }
    function viewOf(page) { return page.viewState() }
    function restore(page, view) { page.restoreView(view) }

    onLoaded: {
        if (tab.kept)
            tab.restore(tab.item, tab.kept)
        tab.kept = null
    }
}
