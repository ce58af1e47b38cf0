import QtQuick
import Quorvel

// Stands in for the SplitOfferCard screen until it is built: its name and the state it was given.
ViewPlaceholder {
    objectName: "SplitOfferCard"
    required property Desktop desktop
    required property QtObject tracker
    detail: qsTr("Split offer for ") + desktop.splits.offerEntryId
}
