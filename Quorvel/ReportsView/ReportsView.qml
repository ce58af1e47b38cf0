import QtQuick
import Quorvel

// Stands in for the ReportsView screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "ReportsView"
    required property AppModel model
    required property QtObject tracker
    required property QtObject reportsState
    property bool loading: false
    property bool naming: false
    property bool confirmingDelete: false
    property bool choosingRange: false
    property string workspaceName
    detail: workspaceName
}
