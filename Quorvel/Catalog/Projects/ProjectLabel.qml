import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A project in one line, in the font of the place it is put in: its 9-point
// dot, its name in medium weight and in its colour, then "· task" and
// "· client" in the secondary colour when given ("" for none). Each text
// keeps to one line and is cut short when the row is narrow; the dot keeps
// its size. Screen readers read the row as one phrase and skip the dot.
// Callers look the task and the client up in the catalog.
RowLayout {
    id: root

    required property string projectName
    required property string projectColor
    property string taskName: ""
    property string clientName: ""

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: [root.projectName, root.taskName, root.clientName].filter(t => t.length > 0).join(", ")

    ProjectDot {
        objectName: "dot"
        color: root.projectColor
        size: 9
        Layout.alignment: Qt.AlignVCenter
        Layout.minimumWidth: 9
        Layout.preferredWidth: 9
    }

    Label {
        objectName: "name"
        text: root.projectName
        textFormat: Text.PlainText
        font.weight: Font.Medium
        color: Brand.fromHex(root.projectColor)
        elide: Text.ElideRight
        maximumLineCount: 1
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Accessible.ignored: true
    }

    Label {
        objectName: "task"
        visible: root.taskName.length > 0
        text: "\u00B7 " + root.taskName
        textFormat: Text.PlainText
        color: Brand.secondary
        elide: Text.ElideRight
        maximumLineCount: 1
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Accessible.ignored: true
    }

    Label {
        objectName: "client"
        visible: root.clientName.length > 0
        text: "\u00B7 " + root.clientName
        textFormat: Text.PlainText
        color: Brand.secondary
        elide: Text.ElideRight
        maximumLineCount: 1
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Accessible.ignored: true
    }

    Item {
        Layout.fillWidth: true
    }
}
