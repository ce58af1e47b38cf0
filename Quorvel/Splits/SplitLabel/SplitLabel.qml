import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A split as its dots and one line of project names with their percents,
// cut off at the end when the width runs out. `parts` are maps of
// "projectId", "taskId" and "percent".
Item {
    id: root

    required property var catalog
    required property var parts
    property alias font: line.font

    objectName: "SplitLabel"
    implicitWidth: dots.implicitWidth + 6 + line.implicitWidth
    implicitHeight: Math.max(dots.implicitHeight, line.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: forms.spokenLabel

    SplitFormsModel {
        id: forms
        tracker: root.catalog
        parts: root.parts
        secondary: Brand.secondary
    }

    SplitDots {
        id: dots
        anchors.verticalCenter: parent.verticalCenter
        catalog: root.catalog
        parts: root.parts
        size: 9
    }
    Label {
        id: line
        objectName: "splitLabelText"
        anchors.verticalCenter: parent.verticalCenter
        x: dots.width + 6
        width: Math.max(0, root.width - x)
        text: forms.labelText
        textFormat: Text.StyledText
        // The names in medium weight (styled text has no weight but bold,
        // so the whole line takes it).
        font.weight: Font.Medium
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true
    }
}
