import QtQuick
import Quorvel

// Stands in for the EntryEditor screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "EntryEditor"
    required property AppModel model
    required property QtObject tracker
    required property Notices notices
    detail: tracker ? qsTr("Editing an entry") : qsTr("No workspace open")
}
