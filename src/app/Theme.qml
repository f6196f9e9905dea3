pragma Singleton
import QtQuick
import Zefamo.Ui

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
    readonly property int fieldRadius: 16
    readonly property real focusOutline: 1.5
    readonly property color focusRing: "#2D1A8C"
    readonly property string fontFamily: "Vazirmatn"
    readonly property string toastFontFamily: "Vazirmatn"
    readonly property string iconFamily: "Material Icons"
    readonly property int appBarHeight: 56
}
