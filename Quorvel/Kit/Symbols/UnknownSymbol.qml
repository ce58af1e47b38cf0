import QtQuick

// What SymbolIcon draws for a name the symbol table does not hold: an
// outlined square with a question mark, so a missing row shows.
Item {
    property color color

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 2
        color: "transparent"
        border.width: 1
        border.color: parent.color
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "?"
        color: parent.color
        font.pixelSize: Math.max(6, parent.height * 0.7)
        font.bold: true
    }
}
