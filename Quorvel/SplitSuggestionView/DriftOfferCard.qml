import QtQuick
import Quorvel

// Stands in for the DriftOfferCard screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "DriftOfferCard"
    required property Desktop desktop
    required property QtObject tracker
    detail: qsTr("Drift offer for ") + desktop.splits.driftOfferEntryId
}
