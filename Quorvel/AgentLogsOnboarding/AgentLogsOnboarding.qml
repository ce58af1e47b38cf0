import QtQuick
import Quorvel

// Stands in for the AgentLogsOnboarding screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "AgentLogsOnboarding"
    required property Desktop desktop
    required property QtObject tracker
    detail: tracker ? qsTr("Agent logs") : qsTr("No workspace open")
}
