import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// How much of an estimate is used: "—" without an estimate, else a short
// bar (at most 80 wide) and "1h 05m of 2h 00m" in the caption size, in
// marigold and the secondary colour, both red once the estimate is
// exceeded. `estimate` is whole seconds, or undefined/null for none.
Item {
    id: root

    property double tracked: 0
    property var estimate

    implicitWidth: reading.hasEstimate ? row.implicitWidth : dash.implicitWidth
    implicitHeight: reading.hasEstimate ? row.implicitHeight : dash.implicitHeight

    EstimateProgressModel {
        id: reading
        tracked: root.tracked
        estimate: root.estimate
    }

    Text {
        textFormat: Text.PlainText
        id: dash
        objectName: "dash"
        visible: !reading.hasEstimate
        anchors.verticalCenter: parent.verticalCenter
        text: reading.text
        color: Brand.secondary
        font.pixelSize: Brand.bodySize
    }

    RowLayout {
        id: row
        objectName: "bar"
        visible: reading.hasEstimate
        anchors.fill: parent
        spacing: 8

        ProgressBar {
            id: bar
            objectName: "progress"
            Layout.maximumWidth: 80
            Layout.preferredWidth: 80
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            from: 0
            to: 1
            value: reading.value
            readonly property color tint: reading.exceeded ? Brand.red : Brand.marigold

            background: Rectangle {
                implicitWidth: 80
                implicitHeight: 6
                radius: 3
                color: Brand.separator
            }

            contentItem: Item {
                implicitWidth: 80
                implicitHeight: 6

                Rectangle {
                    objectName: "fill"
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 3
                    color: bar.tint
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "text"
            Layout.alignment: Qt.AlignVCenter
            text: reading.text
            color: reading.exceeded ? Brand.red : Brand.secondary
            // Digits of one width: the reading does not jitter as time passes.
            font.family: "DejaVu Sans"
            font.pixelSize: Brand.captionSize
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
