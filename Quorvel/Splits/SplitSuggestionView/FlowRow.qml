import QtQuick
import Quorvel

// Views left to right at their own sizes, wrapping into further rows when
// the width runs out: `spacing` between neighbours, `rowSpacing` between
// rows, each view centred in its row. Its size is what the rows need.
FlowLayout {
    property alias rowSpacing: flow.lineSpacing
    id: flow
    objectName: "FlowRow"
}
