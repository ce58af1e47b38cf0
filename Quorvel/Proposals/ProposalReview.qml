import QtQuick
import Quorvel

// Stands in for the ProposalReview screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "ProposalReview"
    required property AppModel model
    required property Desktop desktop
    required property QtObject tracker
    required property Notices notices
    property bool addingAll: false
    detail: tracker ? qsTr("Proposals to review") : qsTr("No workspace open")
}
