import QtQuick
import Quorvel

// Stands in for the TimerView screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "TimerView"
    required property AppModel model
    required property Desktop desktop
    required property QtObject tracker
    property string workspaceName
    detail: workspaceName
}
