import QtQuick
import Quorvel

// Stands in for the TagsView screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "TagsView"
    required property AppModel model
    required property QtObject tracker
    property string workspaceName
    detail: workspaceName
}
