import QtQuick
import QtCharts
import Quorvel

// The summary's ring: one slice per group in the groups' order and colour
// (the half-transparent secondary colour for a group without one), a hole
// of 0.62, each slice edged 1 point in the card's colour so that slices
// stand apart, no legend, and the compact total over "total" in the middle.
// Hidden from accessibility as a whole.
Item {
    id: root
    objectName: "Donut"

    required property DonutModel donut
    // The colour behind the ring: the slices' edges.
    required property color cardColor

    Accessible.ignored: true

    ChartView {
        id: view
        anchors.fill: parent
        legend.visible: false
        backgroundColor: "transparent"
        antialiasing: true
        margins.top: 0
        margins.bottom: 0
        margins.left: 0
        margins.right: 0

        PieSeries {
            id: pie
            holeSize: 0.62
            size: 1.0
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 2
        Text {
            textFormat: Text.PlainText
            objectName: "donutTotal"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.donut.totalText
            font.family: "DejaVu Sans"
            font.pixelSize: Brand.bodySize
            font.weight: Font.DemiBold
            color: Brand.primary
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("total")
            font.pixelSize: Brand.captionSize
            color: Brand.secondary
        }
    }

    function rebuild() {
        pie.clear()
        for (const slice of root.donut.slices) {
            // A group of no time takes no visible slice, nor its edge.
            if (slice.seconds <= 0)
                continue
            const added = pie.append(slice.key, slice.seconds)
            added.color = slice.color === "none"
                    ? Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.5)
                    : Brand.fromHex(slice.color)
            added.borderColor = root.cardColor
            added.borderWidth = 1
        }
    }
    Connections {
        target: root.donut
        function onSlicesChanged() { root.rebuild() }
    }
    Component.onCompleted: rebuild()
}
