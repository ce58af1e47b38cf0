import QtQuick
import Quorvel

// Stands in for the CalendarView screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "CalendarView"
    required property AppModel model
    required property Desktop desktop
    required property QtObject tracker
    required property CalendarState calendarState
    property string workspaceName
    detail: workspaceName + (calendarState && calendarState.hasAnchor ? " · anchored" : "")
}
