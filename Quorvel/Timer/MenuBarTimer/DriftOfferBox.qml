import QtQuick
import Quorvel

// Under a running split timer whose work moved: what the agents did since
// when, the change as a question, "Not Now" and the take.
MenuBarOfferBox {
    objectName: "DriftOfferBox"
}
