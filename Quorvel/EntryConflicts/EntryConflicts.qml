import QtQuick
import Quorvel

// Stands in for the EntryConflicts screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "EntryConflicts"
    required property QtObject tracker
    // Called when the user is done.
    required property var done
    detail: qsTr("Changes to review")
}
