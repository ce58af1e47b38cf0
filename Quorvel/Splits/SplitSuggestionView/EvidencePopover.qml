import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The evidence of a suggestion in a panel 280 points wide: the strip with
// its times, one line per part (colour, name, prompts and time) and a note
// on the time the logs do not account for.
Pane {
    id: root

    required property var suggestion
    required property var catalog
    required property var time

    objectName: "EvidencePopover"
    padding: 12
    width: 280
    implicitWidth: 280
    background: null
    Accessible.role: Accessible.Grouping
    Accessible.name: strip.summary

    EvidenceStripModel {
        id: strip
        suggestion: root.suggestion
        tracker: root.catalog
        time: root.time
        secondary: Brand.secondary
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 8

        EvidenceStrip {
            Layout.fillWidth: true
            suggestion: root.suggestion
            catalog: root.catalog
            time: root.time
            showsTimes: true
        }
        Repeater {
            model: strip.rows
            RowLayout {
                objectName: "evidenceRow"
                required property var modelData
                spacing: 6
                Layout.fillWidth: true
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    color: modelData.color
                }
                Label {
                    text: modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.calloutSize
                    font.weight: Font.Medium
                    color: Brand.primary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.rightMargin: 12
                }
                Label {
                    text: modelData.detail
                    font.pixelSize: Brand.calloutSize
                    font.family: "DejaVu Sans"
                    color: Brand.secondary
                }
            }
        }
        Label {
            objectName: "evidenceNote"
            visible: strip.note.length > 0
            text: strip.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Brand.captionSize
            color: Brand.secondary
            Layout.fillWidth: true
        }
    }
}
