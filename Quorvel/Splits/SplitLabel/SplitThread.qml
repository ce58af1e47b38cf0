import QtQuick
import Quorvel

// A split as a thin line of capsules, one per part, each as long as its
// share and never narrower than 3 points. `parts` are maps of "projectId",
// "taskId" and "percent" (with `catalog`), or of "color" and "percent".
Item {
    id: root

    required property var parts
    property var catalog: null

    objectName: "SplitThread"
    implicitHeight: 3
    height: 3
    Accessible.ignored: true

    SplitFormsModel {
        id: forms
        tracker: root.catalog
        parts: root.parts.map(p => p.color !== undefined ? ({ percent: p.percent, color: p.color }) : p)
        secondary: Brand.secondary
    }

    Row {
        spacing: 2
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: forms.rows.length
            Rectangle {
                required property int index
                readonly property var part: root.parts[index]
                width: forms.threadWidths(root.width)[index]
                height: 3
                radius: 1.5
                color: part.color !== undefined ? (part.color.length > 0 ? Brand.fromHex(part.color) : Brand.secondary)
                                                : forms.rows[index].color
            }
        }
    }
}
