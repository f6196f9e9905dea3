import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame

// One card of a conversation list: a round badge, the title and one line under it, and an arrow
// when the row leads somewhere.
AbstractButton {
    id: row
    property string glyph
    property bool round: true
    property string title
    property string subtitle
    // Unread count as text; empty hides the marker.
    property string badge
    property string badgeName
    property bool openable: true
    // What the student left unsent here, after its label; empty when nothing is.
    property string draft
    property string draftLabel

    padding: 12
    implicitHeight: Math.max(64, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: badge.length > 0 ? title + "، " + badge + " " + badgeName : title
    Accessible.description: draft.length === 0 ? subtitle
                            : (subtitle.length > 0 ? subtitle + "، " : "") + draftLabel + ": " + draft

    background: Rectangle {
        radius: Theme.radiusSheet
        color: row.down && row.openable ? Theme.pressedFill : (row.hovered && row.openable ? Theme.hoveredFill : Theme.surface)
        border.width: 1
        border.color: Theme.divider
    }
    contentItem: RowLayout {
        spacing: 12
        Item {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusRound
                color: Theme.selectedFill
                Icon {
                    anchors.centerIn: parent
                    name: row.glyph
                    size: Theme.iconBar
                    color: Theme.primary
                }
            }
            Rectangle {
                objectName: "unreadBadge"
                visible: row.badge.length > 0
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: -4
                anchors.rightMargin: -6
                height: 20
                width: Math.max(20, count.implicitWidth + 10)
                radius: Theme.radiusM
                color: Theme.alert
                border.width: 2
                border.color: Theme.surface
                PlainText {
                    id: count
                    anchors.centerIn: parent
                    text: row.badge
                    color: Theme.textOnPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontXs
                    font.bold: true
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainText {
                Layout.fillWidth: true
                text: row.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontL
                font.bold: true
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
            }
            PlainText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.subtitle
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontM
                color: Theme.mutedText
                horizontalAlignment: Text.AlignLeft
            }
            PlainText {
                objectName: "draft"
                Layout.fillWidth: true
                visible: row.draft.length > 0
                text: row.draftLabel + ": " + row.draft
                maximumLineCount: 1
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontM
                color: Theme.alert
                horizontalAlignment: Text.AlignLeft
            }
        }
        Icon {
            visible: row.openable
            name: "chevron_left"
            size: Theme.iconL
            color: Theme.faintText
        }
    }
}
