import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// A project as a label: its colour dot, its name, then its task and its
// client when given ("" for none), in the font around it.
RowLayout {
    id: root

    required property string projectName
    required property string projectColor
    property string taskName: ""
    property string clientName: ""

    spacing: 5

    ProjectDot {
        color: root.projectColor
        size: 8
        Layout.alignment: Qt.AlignVCenter
    }

    Label {
        objectName: "name"
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        text: root.taskName.length > 0 ? root.projectName + " · " + root.taskName : root.projectName
        color: Brand.primary
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Label {
        objectName: "client"
        visible: root.clientName.length > 0
        text: root.clientName
        color: Brand.secondary
        maximumLineCount: 1
    }

    Item {
        Layout.fillWidth: true
    }
}
