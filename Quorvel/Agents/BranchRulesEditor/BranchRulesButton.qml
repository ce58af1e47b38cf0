import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// Opens the branch-rules editor for one repository: it asks its screen to
// set its sheet item (`edit`), so one sheet serves a whole list. The title
// counts the rules the split advisor holds for the repository.
Button {
    id: root
    objectName: "BranchRulesButton"

    // {key, name, identity}
    required property var repository
    // The short label ("short" is a reserved word in QML).
    property bool shortForm: false
    // Only the symbol shows (the onboarding's rows).
    property bool iconOnly: false
    readonly property BranchRulesButtonModel button: buttonModel
    // Asks the owner to set its `editing` to a target of `repository`.
    signal edit(var repository)

    BranchRulesButtonModel {
        id: buttonModel
        splits: ScreenEnvironment.desktop ? ScreenEnvironment.desktop.splits : null
        key: root.repository ? root.repository.key : ""
        identity: root.repository && root.repository.identity ? root.repository.identity : ""
        name: root.repository ? root.repository.name : ""
        shortForm: root.shortForm
    }

    text: buttonModel.title
    display: root.iconOnly ? AbstractButton.IconOnly : AbstractButton.TextBesideIcon
    flat: root.iconOnly
    enabled: buttonModel.enabled
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: buttonModel.help
    Accessible.name: buttonModel.title

    contentItem: Row {
        spacing: 4
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.triangle.branch"
            color: root.enabled ? Brand.primary : Brand.secondary
            size: 14
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.iconOnly
            text: root.text
            textFormat: Text.PlainText
            color: root.enabled ? Brand.primary : Brand.secondary
        }
    }

    onClicked: root.edit(root.repository)
}
