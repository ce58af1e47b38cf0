import QtQuick
import Quorvel

// Stands in for the AgentSettings screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "AgentSettings"
    required property AppModel model
    required property Desktop desktop
    detail: model.me ? qsTr("Agents of this account") : qsTr("Signed out")
}
