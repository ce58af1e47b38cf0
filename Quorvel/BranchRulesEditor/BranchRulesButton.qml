import QtQuick
import QtQuick.Controls
import Quorvel

// Stands in for BranchRulesButton until it is built: a repository's branch
// rules control, which asks for the rules sheet of its repository.
Button {
    id: root
    objectName: "BranchRulesButton"

    // {key, name, identity, ruleCount}
    required property var repository
    // The short label ("short" is a reserved word in QML).
    property bool shortForm: false
    required property Desktop desktop
    // Asks the owner to set its `editing` to a target of `repository`.
    signal edit(var repository)

    readonly property int count: repository && repository.ruleCount ? repository.ruleCount : 0
    text: (shortForm ? qsTr("Branches") : qsTr("Different Projects by Branch")) + (count > 0 ? " (" + count + ")" : "") + "\u2026"
    enabled: repository !== null && repository.identity !== ""
    onClicked: root.edit(root.repository)
}
