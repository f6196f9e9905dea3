import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zefamo.Base
import Zefamo.Frame

// What to do with a received file whose type could run code: nothing, the default, or save it into
// a folder the student picks. It is never opened from here.
Item {
    id: root
    // The row's held file (HeldFile): its dialog text, and save or drop.
    property var held
    visible: false

    Connections {
        target: root.held
        function onConfirmationNeeded() {
            loader.active = true
            loader.item.open()
        }
    }

    Loader {
        id: loader
        active: false
        sourceComponent: Component {
            Dialog {
                id: dialog
                objectName: "riskyFileDialog"
                parent: Overlay.overlay
                anchors.centerIn: parent
                modal: true
                closePolicy: Popup.CloseOnEscape
                width: Math.min(440, (parent ? parent.width : 440) - 32)
                title: root.held ? root.held.title : ""
                // Set while the folder picker is up, so that closing for it does not let go of the file.
                property bool picking: false
                onOpened: keep.forceActiveFocus(Qt.TabFocusReason)
                onClosed: {
                    if (picking)
                        return
                    if (root.held)
                        root.held.drop()
                    loader.active = false
                }
                background: Rectangle { color: Theme.surface; radius: Theme.radiusSheet }
                header: Row {
                    LayoutMirroring.enabled: true
                    LayoutMirroring.childrenInherit: true
                    padding: 20
                    bottomPadding: 8
                    spacing: 10
                    Icon {
                        name: "warning"
                        size: Theme.iconXl
                        color: Theme.dangerText
                    }
                    PlainText {
                        width: dialog.width - 76
                        text: dialog.title
                        horizontalAlignment: Text.AlignLeft
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontTitle
                        font.bold: true
                        color: Theme.text
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                contentItem: PlainText {
                    id: message
                    objectName: "riskyFileMessage"
                    text: root.held ? root.held.message : ""
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    lineHeight: 1.2
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                footer: DialogButtonBox {
                    background: Item {}
                    ZButton {
                        id: keep
                        objectName: "keepRiskyFile"
                        flat: true
                        highlighted: true
                        text: root.held ? root.held.keepName : ""
                        Accessible.name: text
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: dialog.close()
                    }
                    ZButton {
                        id: save
                        objectName: "saveRiskyFile"
                        flat: true
                        text: root.held ? root.held.saveName : ""
                        Accessible.name: text
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: {
                            dialog.picking = true
                            // Made once, then opened again where the student last was (after a
                            // folder that could not take the file).
                            if (dialog.folderPicker)
                                dialog.folderPicker.open()
                            else
                                folders.setSource(Qt.resolvedUrl("SaveFolderDialog.qml"), {
                                    "title": root.held ? root.held.saveName : "",
                                    "owner": dialog
                                })
                        }
                    }
                }

                // The folder picker, read when first asked for (SaveFolderDialog.qml).
                Loader { id: folders }
                property var folderPicker: folders.item
                function folderChosen(folder) {
                    dialog.picking = false
                    // A folder that could not take it leaves the dialog up, for another one.
                    if (root.held && root.held.save(folder))
                        dialog.close()
                    else
                        save.forceActiveFocus(Qt.TabFocusReason)
                }
                function folderDismissed() {
                    dialog.picking = false
                    save.forceActiveFocus(Qt.TabFocusReason)
                }
            }
        }
    }
}
