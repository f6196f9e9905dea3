import QtQuick

// Every text of the client is drawn through this type: what it shows, the server's values above all,
// appears exactly as written and is never read as markup (no styling, no fetched images).
Text {
    textFormat: Text.PlainText
}
