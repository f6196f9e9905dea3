import QtQuick
import Zefamo.Ui
import QtQuick.Controls

// The signed-in home of the client.
Page {
    id: shell
    objectName: "studentShell"
    background: Rectangle { color: Theme.pageBackground }
    header: LogoAppBar {
        objectName: "shellAppBar"
    }
}
