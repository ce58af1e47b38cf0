import QtQuick
import Quorvel

// A split as a bar 4 points high cut into one segment per part, each as long
// as its share less a 1-point gap, clipped to a capsule.
Item {
    id: root

    required property var catalog
    required property var parts

    objectName: "SplitMeter"
    implicitWidth: 56
    implicitHeight: 4
    height: 4
    Accessible.ignored: true

    SplitFormsModel {
        id: forms
        tracker: root.catalog
        parts: root.parts
        secondary: Brand.secondary
    }

    Row {
        spacing: 1
        Repeater {
            model: forms.rows
            Rectangle {
                required property var modelData
                required property int index
                width: forms.meterWidths(root.width)[index]
                height: 4
                radius: index === 0 || index === forms.rows.length - 1 ? 2 : 0
                color: modelData.color
            }
        }
    }
}
