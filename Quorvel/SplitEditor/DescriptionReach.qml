import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The line under an entry's one description while the entry is split: the
// description shows on all `projects` projects, with "Describe per Project".
RowLayout {
    id: root

    required property int projects
    required property var onDescribePerProject

    objectName: "DescriptionReach"
    spacing: 5

    SymbolIcon { name: "eye"; size: 13; color: Brand.secondary }
    Label {
        text: "Shown on all " + root.projects + " projects, timesheet links included"
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
    }
    Label {
        text: "\u00b7"
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
        Accessible.ignored: true
    }
    BrandLinkButton {
        objectName: "describePerProject"
        text: "Describe per Project"
        onClicked: if (root.onDescribePerProject) root.onDescribePerProject()
    }
}
