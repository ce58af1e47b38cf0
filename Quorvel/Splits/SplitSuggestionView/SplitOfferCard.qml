import QtQuick
import Quorvel

// The main window's card for the advisor's split offer: an entry whose time
// went to more than one project, with Keep as Is, Review… and the split.
OfferCard {
    objectName: "SplitOfferCard"
    kind: "split"
}
