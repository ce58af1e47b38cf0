import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// Under a split entry's one description: where it is shown, and the way to
// describe each project on its own.
RowLayout {
    id: root

    required property int projects
    required property var onDescribePerProject

    objectName: "DescriptionReach"
    spacing: 5

    SymbolIcon {
        name: "eye"
        size: 12
        color: Brand.secondary
    }
    Label {
        text: "Shown on all " + root.projects + " projects, timesheet links included"
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
    }
    Label {
        text: "·"
        font.pixelSize: Brand.calloutSize
        color: Brand.secondary
        Accessible.ignored: true
    }
    BrandLinkButton {
        objectName: "describePerProject"
        text: "Describe per Project"
        font.pixelSize: Brand.calloutSize
        onClicked: root.onDescribePerProject()
    }
}
