import QtQuick
import Zefamo.Ui

// The conversation with one person.
ChatConversationPage {
    property string name
    conversationTitle: name
}
