import QtQuick
import Quorvel

// One lane of the activity column: the focus lane (`source` "") with a bar
// per focus block, or an agent's lane with a bar per run, side by side
// where runs overlap. A non-interactive lane is the calendar's 5-point
// strip: its bars ignore the pointer.
Item {
    id: root

    property var day
    property string source: ""
    required property var time
    property real hourHeight: 48
    property bool interactive: true

    readonly property ActivityLaneModel lane: laneModel

    implicitWidth: laneModel.laneWidth
    implicitHeight: laneModel.laneHeight
    width: implicitWidth
    height: implicitHeight

    ActivityLaneModel {
        id: laneModel
        day: root.day
        source: root.source
        time: root.time
        hourHeight: root.hourHeight
        interactive: root.interactive
    }

    Repeater {
        model: laneModel
        delegate: laneModel.focusLane ? focusBar : runBar
    }

    Component {
        id: focusBar
        FocusBar {
            lane: laneModel
        }
    }

    Component {
        id: runBar
        RunBar {
            lane: laneModel
        }
    }
}
