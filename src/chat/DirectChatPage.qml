import QtQuick
import Zefamo.Chat

// The conversation with one person.
ChatConversationPage {
    property string name
    conversationTitle: name
}
