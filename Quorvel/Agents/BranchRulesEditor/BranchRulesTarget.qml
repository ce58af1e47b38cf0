import QtQuick

// Stands in for BranchRulesTarget until it is built: the repository whose
// branch rules are edited.
QtObject {
    objectName: "BranchRulesTarget"
    property var repository: null
}
