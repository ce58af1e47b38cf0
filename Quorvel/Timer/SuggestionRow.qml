import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One earlier entry in "Previous entries": its description on one line
// ("No description" in the secondary colour when it has none) and, when the
// catalog knows its project, the project with its task and client in the
// callout size at the far end. The texts come from the field's model
// (SuggestionRow rows); a project the catalog does not know leaves "".
RowLayout {
    id: root

    required property string description
    required property bool hasDescription
    required property string projectName
    required property string projectColor
    required property string taskName
    required property string clientName

    spacing: 12

    Label {
        objectName: "suggestionDescription"
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: root.description
        textFormat: Text.PlainText
        font.pixelSize: Brand.bodySize
        color: root.hasDescription ? Brand.primary : Brand.secondary
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // The project label keeps its own width up to about half the panel;
    // the description takes the rest, and at least 12 points lie between
    // them.
    Control {
        objectName: "suggestionProject"
        visible: root.projectName.length > 0
        Layout.preferredWidth: implicitWidth
        Layout.maximumWidth: 270
        padding: 0
        font.pixelSize: Brand.calloutSize
        contentItem: ProjectLabel {
            projectName: root.projectName
            projectColor: root.projectColor
            taskName: root.taskName
            clientName: root.clientName
        }
    }
}
