import QtQuick

// Where a list stands, kept while its page is let go so that the page is built again as the
// student left it: the first row in view and how far the list is scrolled past its start, and the
// row the keyboard was on.
QtObject {
    id: place
    required property ListView list

    function take() {
        const view = place.list
        const vertical = view.orientation === ListView.Vertical
        const start = vertical ? view.contentY : view.contentX
        const extent = vertical ? view.height : view.width
        // A step no larger than the gap between rows lands on the first row in view.
        const step = Math.max(1, view.spacing)
        for (let at = start; at < start + extent; at += step) {
            const row = vertical ? view.indexAt(view.width / 2, at) : view.indexAt(at, view.height / 2)
            const item = row >= 0 ? view.itemAtIndex(row) : null
            if (item)
                return { row: row, past: start - (vertical ? item.y : item.x), start: start, current: view.currentIndex }
        }
        return { row: -1, past: 0, start: start, current: view.currentIndex }
    }

    function restore(kept) {
        const view = place.list
        if (!kept)
            return
        const vertical = view.orientation === ListView.Vertical
        if (kept.current >= 0 && kept.current < view.count)
            view.currentIndex = kept.current
        let start = kept.start
        if (kept.row >= 0 && kept.row < view.count) {
            // The row's place is exact once it is built, whatever the heights of the rows before.
            view.positionViewAtIndex(kept.row, ListView.Beginning)
            const item = view.itemAtIndex(kept.row)
            if (item)
                start = (vertical ? item.y : item.x) + kept.past
        }
        if (vertical)
            view.contentY = start
        else
            view.contentX = start
    }
}
