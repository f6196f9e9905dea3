import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

ApplicationWindow {
    width: 1100
    height: 760
    visible: true
    title: "زفامو"
    color: "#f7f6fc"
    Material.theme: Material.Light
    Material.primary: "#5b3fd6"
    Material.accent: "#5b3fd6"
    font.family: "Vazirmatn"

    ColumnLayout {
        width: 430
        anchors.centerIn: parent
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 126
            Layout.preferredHeight: 126
            radius: 32
            color: "white"
            border.color: "#e4def8"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "ورود به حساب کاربری"
            font.pixelSize: 22
            font.bold: true
        }
        TextField {
            Layout.fillWidth: true
            placeholderText: "نام کاربری"
        }
        TextField {
            Layout.fillWidth: true
            placeholderText: "رمز عبور"
            echoMode: TextInput.Password
        }
        Label {
            text: "رمز عبور را فراموش کرده‌اید؟"
            color: "#5b3fd6"
        }
        Button {
            Layout.fillWidth: true
            text: "ورود به حساب"
            highlighted: true
        }
    }
}
