import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Distribution

// The profile card's rows for recommending the application and writing to support.
Column {
    id: rows
    property alias logic: logic
    // Shows a brief message in the window's notice strip.
    signal notice(string text)

    DistributionActions {
        id: logic
        objectName: "distributionLogic"
        Component.onCompleted: start()
        onNotice: (text) => rows.notice(text)
    }

    readonly property string pendingCopy: logic.copyText
    onPendingCopyChanged: if (pendingCopy.length > 0) copyDialog.open()

    // The two rows' area in window coordinates, where a share panel would be anchored.
    function origin() {
        if (!rows.Window.window || rows.width <= 0 || rows.height <= 0)
            return Qt.rect(0, 0, 0, 0)
        const p = rows.mapToItem(null, 0, 0)
        return Qt.rect(p.x, p.y, rows.width, rows.height)
    }

    CardRow {
        objectName: "shareRow"
        width: rows.width
        iconName: "share"
        title: logic.texts.share
        enabled: !logic.busy && !logic.resolving
        onClicked: logic.share(rows.origin())
    }
    Rectangle { width: rows.width; height: 1; color: Theme.divider }
    CardRow {
        objectName: "supportRow"
        width: rows.width
        iconName: "support_agent"
        title: logic.texts.support
        subtitle: logic.supportAddress
        enabled: !logic.busy
        onClicked: logic.support()
    }

    Dialog {
        id: copyDialog
        objectName: "copyDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, (parent ? parent.width : 460) - 32)
        modal: true
        closePolicy: Popup.CloseOnEscape
        onClosed: logic.closeCopyDialog()
        title: logic.texts.copyTitle
        background: Rectangle { color: Theme.surface; radius: Theme.radiusSheet }
        header: PlainText {
            padding: 20
            bottomPadding: 8
            text: copyDialog.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
            font.bold: true
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        onOpened: copyArea.forceActiveFocus(Qt.TabFocusReason)
        contentItem: TextArea {
            id: copyArea
            objectName: "copyText"
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: logic.copyText
            LayoutMirroring.enabled: false
            horizontalAlignment: TextEdit.AlignLeft
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            Accessible.name: copyDialog.title
            KeyNavigation.priority: KeyNavigation.BeforeItem
            KeyNavigation.tab: closeCopy
        }
        footer: DialogButtonBox {
            background: Rectangle { color: Theme.surface; radius: Theme.radiusSheet }
            ZButton {
                id: closeCopy
                objectName: "copyClose"
                text: logic.texts.close
                font.family: Theme.fontFamily
                flat: true
                Accessible.name: text
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }
}
