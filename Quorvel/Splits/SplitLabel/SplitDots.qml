import QtQuick
import Quorvel

// A split as a row of overlapping dots, one per part, each later dot over
// the earlier one with a ring of the background colour between them.
// `parts` are colour texts, or maps of "projectId", "taskId" and "percent"
// read with `catalog`.
Row {
    id: root

    required property var parts
    property var catalog: null
    property real size: 9
    property color ringColor: palette.window

    objectName: "SplitDots"
    spacing: -0.35 * size
    Accessible.ignored: true

    SplitFormsModel {
        id: forms
        tracker: root.catalog
        parts: root.parts
        secondary: Brand.secondary
    }

    Repeater {
        model: forms.rows
        Rectangle {
            required property var modelData
            anchors.verticalCenter: parent.verticalCenter
            width: root.size
            height: root.size
            radius: root.size / 2
            color: root.ringColor
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1.5
                radius: width / 2
                color: modelData.color
            }
        }
    }
}
