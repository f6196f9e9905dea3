import QtQuick
import QtQuick.Dialogs

// The system's file picker for an attachment. The conversation reads it only when a student first
// asks for one, so that the picker's libraries are loaded then and not with every conversation. It
// opens as it is made; the conversation opens it again at each later request, where the student
// last was.
FileDialog {
    id: picker
    objectName: "fileDialog"
    // The conversation's composer (ConversationComposer): told the file picked, or that none was.
    property var composer
    fileMode: FileDialog.OpenFile
    Component.onCompleted: open()
    onAccepted: composer.filePicked(selectedFile.toString())
    onRejected: composer.filePicked("")

    Connections {
        target: picker.composer
        // A file taken some other way (dropped, or by a test) closes a picker left open.
        function onPreparingFileChanged() {
            if (!picker.composer.preparingFile && picker.visible)
                picker.close()
        }
    }
}
