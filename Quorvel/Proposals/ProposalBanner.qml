import QtQuick
import Quorvel

// Stands in for the banner that announces proposals waiting for review: it
// takes no room until it is built.
Item {
    objectName: "ProposalBanner"
    required property AppModel model
    required property Desktop desktop
    implicitHeight: 0
}
