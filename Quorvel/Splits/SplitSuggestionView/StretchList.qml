import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The separate entries a split "as agents worked" will make: per stretch
// its project, clock times and length, then "Back to One Entry".
Pane {
    id: root

    required property Tracker tracker
    required property var stretches
    required property var start
    required property var end
    required property var onKeepOne

    objectName: "StretchList"
    padding: 10
    background: Rectangle {
        radius: 8
        color: palette.base
        border.width: 1
        border.color: Brand.separator
    }

    StretchListModel {
        id: list
        tracker: root.tracker
        stretches: root.stretches
        start: root.start
        end: root.end
        secondary: Brand.secondary
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 6

        Repeater {
            model: list.count
            RowLayout {
                required property int index
                readonly property var row: (list.revision, list.row(index))
                objectName: "stretchRow" + index
                spacing: 8
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: row.name + ", " + row.times + ", " + row.length

                Rectangle {
                    objectName: "stretchDot"
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: row.color
                }
                Label {
                    text: row.name
                    textFormat: Text.PlainText
                    font.weight: Font.Medium
                    color: Brand.primary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.rightMargin: 8
                }
                Label {
                    text: row.times
                    color: Brand.secondary
                }
                Label {
                    objectName: "stretchLength"
                    text: row.length
                    color: Brand.secondary
                    font.family: "DejaVu Sans"
                    horizontalAlignment: Text.AlignRight
                    Layout.minimumWidth: 64
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: "Each entry keeps the description and tags."
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            BrandLinkButton {
                objectName: "keepOne"
                text: "Back to One Entry"
                font.pixelSize: Brand.calloutSize
                onClicked: root.onKeepOne()
            }
        }
    }
}
