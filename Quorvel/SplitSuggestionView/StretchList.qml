import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The separate entries a split along the clock will make: one row per
// stretch with its project and its start, and "Back to One Entry".
// `stretches` are maps of projectId, name, color, start and end.
ColumnLayout {
    id: root

    required property QtObject tracker
    required property var stretches
    property var start
    property var end
    property var onKeepOne

    objectName: "StretchList"
    spacing: 4

    Repeater {
        model: root.stretches
        delegate: RowLayout {
            required property var modelData
            spacing: 6
            ProjectDot { size: 8; color: modelData.color.length > 0 ? modelData.color : "#808080" }
            Label {
                text: modelData.name.length > 0 ? modelData.name : "No project"
                color: Brand.primary
            }
            Label {
                text: modelData.startText ?? Qt.formatTime(modelData.start, "HH:mm")
                color: Brand.secondary
                font.family: "DejaVu Sans"
            }
        }
    }

    BrandLinkButton {
        objectName: "keepOne"
        text: "Back to One Entry"
        font.pixelSize: Brand.calloutSize
        onClicked: if (root.onKeepOne) root.onKeepOne()
    }
}
