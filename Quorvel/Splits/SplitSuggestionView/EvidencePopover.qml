import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The evidence of a suggestion in a panel 280 points wide: the strip with
// its times, one line per part (colour, name, prompts and time) and a note
// on the time the logs do not account for.
// A plain item, not a Pane: a Pane reads as a pane to a screen reader
// whatever role it is given.
Item {
    id: root

    required property var suggestion
    required property var catalog
    required property var time

    objectName: "EvidencePopover"
    width: 280
    implicitWidth: 280
    implicitHeight: column.implicitHeight + 24
    // One element joining its children's labels: the strip's summary, each
    // part's name and figures, the note.
    Accessible.role: Accessible.StaticText
    Accessible.name: {
        const labels = [strip.summary]
        const rows = strip.rows
        for (let i = 0; i < rows.length; ++i) labels.push(rows[i].name, rows[i].detail)
        if (strip.note.length > 0) labels.push(strip.note)
        return labels.join(", ")
    }

    EvidenceStripModel {
        id: strip
        suggestion: root.suggestion
        tracker: root.catalog
        time: root.time
        secondary: Brand.secondary
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        EvidenceStrip {
            Accessible.ignored: true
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
                    Accessible.ignored: true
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
                    Accessible.ignored: true
                    text: modelData.detail
                    font.pixelSize: Brand.calloutSize
                    font.family: "DejaVu Sans"
                    color: Brand.secondary
                }
            }
        }
        Label {
            objectName: "evidenceNote"
            Accessible.ignored: true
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
