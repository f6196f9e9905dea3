import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Ui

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

    padding: 12
    implicitHeight: Math.max(64, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: badge.length > 0 ? title + "، " + badge + " " + badgeName : title
    Accessible.description: subtitle

    background: Rectangle {
        radius: 16
        color: row.down && row.openable ? "#F6F3FF" : (row.hovered && row.openable ? "#FBFAFF" : "white")
        border.width: 1
        border.color: "#ECE9F5"
    }
    contentItem: RowLayout {
        spacing: 12
        Item {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: "#EDE8FF"
                Icon {
                    anchors.centerIn: parent
                    name: row.glyph
                    size: 22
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
                radius: 10
                color: "#E5484D"
                border.width: 2
                border.color: "white"
                PlainText {
                    id: count
                    anchors.centerIn: parent
                    text: row.badge
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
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
                font.pixelSize: 15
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
                font.pixelSize: 13
                color: Theme.mutedText
                horizontalAlignment: Text.AlignLeft
            }
        }
        Icon {
            visible: row.openable
            name: "chevron_left"
            size: 24
            color: "#9C98AB"
        }
    }
}
