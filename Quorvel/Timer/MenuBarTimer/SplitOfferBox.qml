import QtQuick
import Quorvel

// Under a running timer whose agents worked on more than one project: the
// change in words, "Keep as Is" and the take ("Switch at 14:30", or the
// split's own title).
MenuBarOfferBox {
    objectName: "SplitOfferBox"
}
