pragma Singleton
import QtQuick

// Every colour, radius and size the client draws with. A palette (a dark one, say) is a change of
// this file alone.
QtObject {
    readonly property color primary: "#5B3FD6"
    readonly property color pageBackground: "#F7F6FC"
    readonly property color appBarForeground: "#FFFFFF"
    readonly property color fieldFill: "#FFFFFF"
    readonly property color mutedText: "#77738A"
    readonly property color text: "#1D1B26"
    readonly property color logoBorder: "#CFB5FF"
    readonly property color wideBackdrop: "#ECEAF3"
    readonly property color failureBackground: "#FEE2E2"
    readonly property color failureText: "#991B1B"
    readonly property color successBackground: "#DCFCE7"
    readonly property color successText: "#166534"
    readonly property color focusRing: "#2D1A8C"
    // The light halo inside the focus ring, which keeps it visible on dark fills.
    readonly property color focusHalo: "#FFFFFF"
    // Cards, bars, sheets and dialogs.
    readonly property color surface: "#FFFFFF"
    // Text and icons on the primary colour and on the other strong fills (alerts, notices).
    readonly property color textOnPrimary: "#FFFFFF"
    // The base of shadows, scrims and dark text at an opacity (see tint).
    readonly property color ink: "#000000"
    // Hairlines and the borders of plain cards.
    readonly property color divider: "#ECE9F5"
    // The border of cards and tiles.
    readonly property color cardBorder: "#E6E0FA"
    // A selected tab, segment, day or chip; avatars.
    readonly property color selectedFill: "#EDE8FF"
    // A card or row while pressed.
    readonly property color pressedFill: "#F6F3FF"
    // A card while hovered.
    readonly property color hoveredFill: "#FBFAFF"
    // A card row while hovered or pressed.
    readonly property color rowHoveredFill: "#F3F0FD"
    // A bottom tab while pressed.
    readonly property color tabPressedFill: "#F3F0FB"
    // A side rail destination or a chip while hovered.
    readonly property color navHoveredFill: "#F6F4FC"
    // Score chips and session boxes.
    readonly property color chipFill: "#F0EDFA"
    // The border of a licence chip.
    readonly property color chipBorder: "#DDD9EA"
    // The background of a licence text.
    readonly property color readingFill: "#FAFAFD"
    // The circle behind a class card's icon.
    readonly property color classIconFill: "#EFEAFF"
    // The line above a class card's scores.
    readonly property color scoreDivider: "#EEEAF8"
    // The line beside the side rail.
    readonly property color railDivider: "#E8E5F2"
    // Own message bubbles, the send button, file icons.
    readonly property color primaryDeep: "#5132B8"
    // The send button while pressed.
    readonly property color primaryDeepPressed: "#4326A8"
    // The send button while hovered.
    readonly property color primaryDeepHovered: "#5A3CC4"
    // The send button while disabled.
    readonly property color primaryDeepDisabled: "#C9C3E3"
    // A primary button while disabled.
    readonly property color primaryDisabled: "#B9AEEA"
    // Selected text in the student's own bubbles.
    readonly property color ownSelection: "#9C89F0"
    // Selected text in others' bubbles.
    readonly property color othersSelectedText: "#000000"
    // The border of an unread notification.
    readonly property color unreadBorder: "#D9CFFF"
    // Selected text in others' bubbles.
    readonly property color othersSelection: "#D9CFFF"
    // The outline of the message a search in a conversation stands on.
    readonly property color searchMatch: "#E8A100"
    // Section titles and rail labels.
    readonly property color strongText: "#3A3747"
    // Times and unavailable rows.
    readonly property color faintText: "#9C98AB"
    // A bottom tab that is not selected.
    readonly property color tabInactive: "#777777"
    // A side rail icon that is not selected.
    readonly property color railIcon: "#5F5B6E"
    // A composer icon while disabled.
    readonly property color iconDisabled: "#C9C5D6"
    // A day chevron while disabled.
    readonly property color chevronDisabled: "#C8C4D6"
    // A menu icon that cannot open.
    readonly property color menuIconDisabled: "#B8B4C6"
    // The icon of an empty page.
    readonly property color emptyIcon: "#D4D0E4"
    // The icon of a failed page.
    readonly property color errorIcon: "#FF6B6B"
    // The border of the message field; grab handles.
    readonly property color inputBorder: "#D9D5E6"
    // The message field while disabled.
    readonly property color fieldDisabledFill: "#F4F3F8"
    // The background of a notice strip.
    readonly property color noticeFill: "#323045"
    // The quiet strip that tells a page shows what was kept while the portal is out of reach.
    readonly property color offlineFill: "#EEEBF6"
    // The unread badge, recording and deleting.
    readonly property color alert: "#E5484D"
    // Warnings about a file, leaving a course.
    readonly property color dangerText: "#B42318"
    // The sign-out button.
    readonly property color signOutText: "#C62828"
    // A dangerous button while pressed; a selected course's leave button.
    readonly property color dangerPressedFill: "#FDECEC"
    // A dangerous button while hovered.
    readonly property color dangerHoveredFill: "#FFF5F5"
    // The border of a dangerous button.
    readonly property color dangerBorder: "#F3B4B4"
    // An absence.
    readonly property color absent: "#D32F2F"
    // A late arrival.
    readonly property color late: "#EF6C00"
    // A presence.
    readonly property color present: "#2E7D32"
    // The border of the absence count.
    readonly property color absenceBorder: "#FFE0CC"
    // The icon of the absence count.
    readonly property color absenceIcon: "#E64A19"

    // `colour` at the opacity `alpha` (shadows, scrims, tints of the primary colour).
    function tint(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha)
    }

    // Corners.
    readonly property int radiusHair: 2
    readonly property int radiusS: 8
    readonly property int radiusM: 10
    readonly property int radiusL: 12
    readonly property int radiusCard: 14
    readonly property int radiusSheet: 16
    readonly property int radiusXl: 18
    readonly property int radiusXxl: 20
    readonly property int radiusRound: 22
    readonly property int radiusHuge: 32
    readonly property int fieldRadius: 16

    // Text sizes, in pixels.
    readonly property int fontTiny: 10
    readonly property int fontXs: 11
    readonly property int fontS: 12
    readonly property int fontM: 13
    readonly property int fontBody: 14
    readonly property int fontL: 15
    readonly property int fontXl: 16
    readonly property int fontTitle: 17
    readonly property int fontXxl: 18
    readonly property int fontHeading: 19
    readonly property int fontDisplay: 22

    // Icon sizes, in pixels.
    readonly property int iconXs: 16
    readonly property int iconS: 18
    readonly property int iconM: 20
    readonly property int iconBar: 22
    readonly property int iconL: 24
    readonly property int iconXl: 26
    readonly property int iconXxl: 28
    readonly property int iconHero: 56
    readonly property int iconEmpty: 64

    readonly property real focusOutline: 1.5
    readonly property string fontFamily: "Vazirmatn"
    readonly property string toastFontFamily: "Vazirmatn"
    readonly property string iconFamily: "Material Icons"
    readonly property int appBarHeight: 56
}
