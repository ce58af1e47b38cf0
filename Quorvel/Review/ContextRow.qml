import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One of the day's other entries, shown for context in a day's review: a
// colour bar, the description, the project and the times. `row` is
// DayReviewView's context row (see DayReviewRows.h).
Item {
    id: root

    required property var row
    // The tracker whose catalog names a split's projects.
    required property Tracker tracker

    objectName: "ContextRow"
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 4
    // One element for accessibility: the description, the project label
    // (the split's spoken label, or the project and its task) and the times.
    Accessible.role: Accessible.StaticText
    Accessible.name: [root.row.description,
                      root.row.label === "split" ? splitLabel.Accessible.name
                      : root.row.label === "project" ? [root.row.projectName, root.row.taskName].filter(t => t && t.length > 0).join(", ")
                      : "",
                      root.row.times].filter(t => t && t.length > 0).join(", ")

    RowLayout {
        id: content
        x: 12
        y: 2
        width: root.width - 24
        spacing: 12

        Rectangle {
            objectName: "bar"
            implicitWidth: 3
            implicitHeight: 16
            radius: 1.5
            readonly property color base: root.row.barColor.length > 0 ? Brand.fromHex(root.row.barColor) : Brand.secondary
            color: Qt.rgba(base.r, base.g, base.b, root.row.barColor.length > 0 ? 0.5 : 0.4)
        }
        Label {
            objectName: "contextDescription"
            Accessible.ignored: true
            text: root.row.description
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            color: Brand.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: Math.min(implicitWidth, 40)
        }
        SplitLabel {
            id: splitLabel
            Accessible.ignored: true
            visible: root.row.label === "split"
            catalog: root.tracker
            parts: root.row.splitParts
            font.pixelSize: Brand.calloutSize
        }
        ProjectLabel {
            Accessible.ignored: true
            visible: root.row.label === "project"
            projectName: root.row.projectName
            projectColor: root.row.projectColor
            taskName: root.row.taskName
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Label {
            objectName: "contextTimes"
            Accessible.ignored: true
            text: root.row.times
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            font.family: Brand.evenDigitsFamily
            color: Brand.secondary
        }
    }
}
