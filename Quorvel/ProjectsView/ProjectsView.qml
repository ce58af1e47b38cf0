import QtQuick
import Quorvel

// Stands in for the ProjectsView screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "ProjectsView"
    required property AppModel model
    required property QtObject tracker
    property string workspaceName
    detail: workspaceName
}
