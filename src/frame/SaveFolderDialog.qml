import QtQuick
import QtQuick.Dialogs

// The system's folder picker for saving a received file. It is read only when a student asks to
// save one, so that the picker's libraries are loaded then and not with every screen that lists
// files. It opens as it is made; the file's dialog opens it again if the student picks once more.
FolderDialog {
    objectName: "riskyFileFolder"
    // What asked (the file's dialog): told the folder chosen, or that none was.
    property var owner
    Component.onCompleted: open()
    onAccepted: owner.folderChosen(selectedFolder)
    onRejected: owner.folderDismissed()
}
