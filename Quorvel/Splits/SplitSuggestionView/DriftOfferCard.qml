import QtQuick
import Quorvel

// The main window's card for the advisor's drift offer: a split entry whose
// work moved, with Not Now, Review… and the drift's action.
OfferCard {
    objectName: "DriftOfferCard"
    kind: "drift"
}
