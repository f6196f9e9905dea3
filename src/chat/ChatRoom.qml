import QtQuick
import Zefamo.Chat

// The conversation of one class.
ChatConversationPage {
    property string className
    conversationTitle: className
}
