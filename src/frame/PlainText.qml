import QtQuick

// Every text of the client is drawn through this type: what it shows, the server's values above all,
// appears exactly as written and is never read as markup (no styling, no fetched images). A text
// longer than the width it is given ends in an ellipsis instead of running out of its place.
Text {
    textFormat: Text.PlainText
    elide: Text.ElideRight
}
