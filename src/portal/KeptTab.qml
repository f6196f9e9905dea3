import QtQuick

// One tab of the signed-in home: its logic, which lives as long as the home does, and its page
// (the loader's component, taking `logic`), built while it is needed and built again as it was
// left through the page's viewState() and restoreView().
Loader {
    id: tab
    required property var logic
    // Where the page stood when it was let go.
    property var kept: null

    function build() {
        tab.active = true
        tab.logic.start()
    }
    function release() {
        if (!tab.item)
            return
        tab.kept = tab.viewOf(tab.item)
        tab.active = false
    }
    function viewOf(page) { return page.viewState() }
    function restore(page, view) { page.restoreView(view) }

    active: false
    onLoaded: {
        if (tab.kept)
            tab.restore(tab.item, tab.kept)
        tab.kept = null
    }
}
