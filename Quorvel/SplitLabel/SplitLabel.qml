import QtQuick
import QtQuick.Controls
import Quorvel

// The projects of a split entry in one line. `parts` are maps of "name",
// "color" and "percent", in the entry's order.
Label {
    id: root

    required property var catalog
    required property var parts

    objectName: "SplitLabel"
    text: root.parts.map(p => p.name.length > 0 ? p.name : qsTr("No project")).join(" + ")
    textFormat: Text.PlainText
    color: Brand.primary
    elide: Text.ElideRight
    maximumLineCount: 1
}
