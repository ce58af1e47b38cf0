import QtQuick
import Quorvel

// Stands in for the BranchRulesEditor screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "BranchRulesEditor"
    required property var repository
    required property QtObject tracker
    required property QtObject splits
    property var rules: null
    property Notices notices: null
    detail: repository ? repository.name : ""
}
