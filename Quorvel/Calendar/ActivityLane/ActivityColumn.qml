import QtQuick
import Quorvel

// A day's agent activity beside its entries: the focus lane, then one lane
// per agent in `sources` (their names, in lane order), over one background
// canvas with the hour lines. `day` is the day's activity (nothing while
// none is loaded: the lanes stay empty), `time` the user's time settings.
Item {
    id: root

    property var day
    property var sources: []
    required property var time
    property real hourHeight: 48

    objectName: "ActivityColumn"
    implicitWidth: background.implicitWidth
    implicitHeight: background.implicitHeight
    width: implicitWidth
    height: implicitHeight

    ActivityColumnBackground {
        id: background
        anchors.fill: parent
        sources: root.sources.length
        hourHeight: root.hourHeight
        color: Brand.primary
    }

    Row {
        anchors.fill: parent
        spacing: 0

        ActivityLane {
            objectName: "focusLane"
            day: root.day
            source: ""
            time: root.time
            hourHeight: root.hourHeight
        }

        Repeater {
            model: root.sources
            ActivityLane {
                required property string modelData
                objectName: "lane-" + modelData
                day: root.day
                source: modelData
                time: root.time
                hourHeight: root.hourHeight
            }
        }
    }
}
