import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Ui

// The class summary card. `card` holds the texts the class card presenter made from a record.
// In a list it takes the keyboard focus as the list's current row (Enter or Space opens it).
FocusScope {
    id: root
    property var card: ({})
    property bool showScores: false
    property bool tappable: false
    signal tapped()

    implicitHeight: box.implicitHeight + 12

    Rectangle {
        id: shadow
        x: box.x
        y: box.y + 3
        width: box.width
        height: box.height
        radius: box.radius
        color: Qt.rgba(0.357, 0.247, 0.839, 0.06)
    }

    AbstractButton {
        id: box
        objectName: "classCard"
        width: parent.width
        padding: 14
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        enabled: root.tappable
        hoverEnabled: root.tappable
        focus: true
        focusPolicy: Qt.NoFocus
        Accessible.role: root.tappable ? Accessible.Button : Accessible.Grouping
        Accessible.name: (root.card.name || "") + "، " + (root.card.teacher || "")
        onClicked: root.tapped()
        readonly property real radius: 16

        background: Rectangle {
            radius: box.radius
            color: box.down ? "#F6F3FF" : (box.hovered ? "#FBFAFF" : "white")
            border.width: 1
            border.color: "#E6E0FA"
        }

        contentItem: ColumnLayout {
            id: content
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Layout.alignment: Qt.AlignTop
                    radius: 22
                    color: "#EFEAFF"
                    Icon { anchors.centerIn: parent; name: "school"; size: 24; color: Theme.primary }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainText {
                        objectName: "className"
                        Layout.fillWidth: true
                        text: root.card.name || ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.text
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        objectName: "teacherLine"
                        Layout.fillWidth: true
                        text: root.card.teacher || ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.mutedText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        objectName: "branchLine"
                        Layout.fillWidth: true
                        visible: !!root.card.hasBranch
                        text: root.card.branch || ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: Theme.mutedText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                PlainText {
                    objectName: "statusText"
                    Layout.alignment: Qt.AlignTop
                    text: root.card.status || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Icon { name: "calendar_today"; size: 16; color: Theme.mutedText }
                PlainText {
                    objectName: "dateRange"
                    Layout.fillWidth: true
                    text: root.card.dates || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.text
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: !!root.card.hasSchedule
                spacing: 6
                Icon { name: "schedule"; size: 16; color: Theme.mutedText }
                PlainText {
                    objectName: "scheduleLine"
                    Layout.fillWidth: true
                    text: root.card.schedule || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.text
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: root.showScores
                height: 1
                color: "#EEEAF8"
            }

            Flow {
                objectName: "scores"
                Layout.fillWidth: true
                visible: root.showScores
                spacing: 6
                Repeater {
                    model: root.showScores ? (root.card.scores || []) : []
                    ScoreChip { text: modelData }
                }
            }
        }
    }
}
