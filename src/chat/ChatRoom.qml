import QtQuick
import Zefamo.Ui

// The conversation of one class.
ChatConversationPage {
    property string className
    conversationTitle: className
}
