import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One conflict: "Yours" beside "On the server", each its description (two
// lines at most), project and times, or "Deleted"; then "Keep mine" and
// "Keep theirs", disabled while this row's settling runs.
Rectangle {
    id: root

    required property var row
    required property EntryConflictsModel conflicts

    objectName: "conflictRow"
    implicitHeight: content.implicitHeight + 24
    radius: 9
    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.05)

    component Version: ColumnLayout {
        id: version
        required property string title
        required property string side
        spacing: 4

        Label {
            text: version.title
            font.pixelSize: Brand.captionSize
            font.weight: Font.DemiBold
            color: Brand.secondary
        }
        Label {
            objectName: "deleted"
            visible: root.row[version.side + "Deleted"]
            text: "Deleted"
            color: Brand.secondary
        }
        Label {
            objectName: "description"
            visible: !root.row[version.side + "Deleted"]
            Layout.fillWidth: true
            text: root.row[version.side + "Description"]
            textFormat: Text.PlainText
            color: Brand.primary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        ProjectLabel {
            visible: !root.row[version.side + "Deleted"] && root.row[version.side + "HasProject"]
            Layout.fillWidth: true
            projectName: root.row[version.side + "ProjectName"]
            projectColor: root.row[version.side + "ProjectColor"].length > 0 ? root.row[version.side + "ProjectColor"] : "#808080"
        }
        Label {
            objectName: "times"
            visible: !root.row[version.side + "Deleted"]
            text: root.row[version.side + "Times"]
            font.pixelSize: Brand.calloutSize
            font.family: "DejaVu Sans"
            color: Brand.secondary
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        // Two columns of equal width, whatever they hold.
        Row {
            id: columns
            Layout.fillWidth: true
            spacing: 12
            Version { width: (columns.width - columns.spacing) / 2; title: "Yours"; side: "yours" }
            Version { width: (columns.width - columns.spacing) / 2; title: "On the server"; side: "theirs" }
        }

        RowLayout {
            Button {
                objectName: "keepMine"
                text: "Keep mine"
                enabled: !root.row.working
                onClicked: root.conflicts.keepMine(root.row.seq)
            }
            Button {
                objectName: "keepTheirs"
                text: "Keep theirs"
                enabled: !root.row.working
                onClicked: root.conflicts.keepTheirs(root.row.seq)
            }
        }
    }
}
