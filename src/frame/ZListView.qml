import QtQuick

// A list the keyboard reaches as one stop: Tab enters it at its current row, the arrow keys move
// between rows (right to left in a horizontal list), and the focused row is kept in view. Rows the
// list has not created yet are reached this way too. A row takes the focus with
// `focus: ListView.isCurrentItem`; its own inner controls follow it in the Tab order.
ListView {
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    keyNavigationEnabled: true
    // Tab enters at the first row until the arrow keys move on.
    currentIndex: count > 0 ? 0 : -1
}
