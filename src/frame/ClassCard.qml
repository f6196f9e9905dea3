import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame

// The class summary card. `card` holds the texts the class card presenter made from a record. Each
// of its texts keeps to one line, ending in an ellipsis: a name with line breaks shows its first line.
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
        color: Theme.tint(Theme.primary, 0.06)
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
        // Everything the card shows, in reading order.
        Accessible.name: [root.card.name, root.card.teacher, root.card.hasBranch ? root.card.branch : "",
                          root.card.status, root.card.dates, root.card.hasSchedule ? root.card.schedule : ""]
                         .concat(root.showScores ? (root.card.scores || []) : [])
                         .filter(function (part) { return !!part && String(part).length > 0 })
                         .join("، ")
        onClicked: root.tapped()
        readonly property real radius: Theme.radiusSheet

        background: Rectangle {
            radius: box.radius
            color: box.down ? Theme.pressedFill : (box.hovered ? Theme.hoveredFill : Theme.surface)
            border.width: 1
            border.color: Theme.cardBorder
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
                    radius: Theme.radiusRound
                    color: Theme.classIconFill
                    Icon { anchors.centerIn: parent; name: "school"; size: Theme.iconL; color: Theme.primary }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainText {
                        objectName: "className"
                        Layout.fillWidth: true
                        text: root.card.name || ""
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontXl
                        font.bold: true
                        color: Theme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        objectName: "teacherLine"
                        Layout.fillWidth: true
                        text: root.card.teacher || ""
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontS
                        color: Theme.mutedText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainText {
                        objectName: "branchLine"
                        Layout.fillWidth: true
                        visible: !!root.card.hasBranch
                        text: root.card.branch || ""
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontXs
                        color: Theme.mutedText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                PlainText {
                    objectName: "statusText"
                    Layout.alignment: Qt.AlignTop
                    // A status is a word or two; a longer one is cut rather than pushing the name out.
                    Layout.maximumWidth: Math.max(60, content.width * 0.35)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: root.card.status || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontS
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Icon { name: "calendar_today"; size: Theme.iconXs; color: Theme.mutedText }
                PlainText {
                    objectName: "dateRange"
                    Layout.fillWidth: true
                    text: root.card.dates || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontS
                    color: Theme.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: !!root.card.hasSchedule
                spacing: 6
                Icon { name: "schedule"; size: Theme.iconXs; color: Theme.mutedText }
                PlainText {
                    objectName: "scheduleLine"
                    Layout.fillWidth: true
                    text: root.card.schedule || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontS
                    color: Theme.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: root.showScores
                height: 1
                color: Theme.scoreDivider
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
