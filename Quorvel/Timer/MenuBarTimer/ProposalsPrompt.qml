import QtQuick
import Quorvel

// Agent proposals wait in the open workspace: "Codex proposed 1 new entry
// and 1 change"; a click brings the main window forward with their review.
MenuBarPrompt {
    id: prompt
    objectName: "ProposalsPrompt"

    required property MenuBarPanelModel panelModel

    title: prompt.panelModel.proposalsTitle
    subtitle: qsTr("Review them before they are saved")
    fill: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.12)
    onClicked: prompt.panelModel.openProposals()
}
