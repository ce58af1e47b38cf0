import QtQuick
import Quorvel

// Stands in for the DayReviewView screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "DayReviewView"
    required property AppModel model
    required property Desktop desktop
    required property QtObject tracker
    required property Notices notices
    detail: tracker ? qsTr("Reviewing the day") : qsTr("No workspace open")
}
