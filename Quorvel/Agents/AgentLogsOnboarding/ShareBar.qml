import QtQuick
import QtQuick.Shapes
import Quorvel

// How much of the tracked time went to other projects (solid marigold) and
// to repositories without a project (hatched: a faint marigold rectangle in
// a dashed border), over a faint capsule track. Hidden from assistive
// technology; the caption under it says the same.
Item {
    id: root
    required property real tracked
    required property real elsewhere
    required property real unlinked
    readonly property alias shares: shareModel

    implicitHeight: 10
    implicitWidth: 200
    Accessible.ignored: true

    ShareBarModel {
        id: shareModel
        barWidth: root.width
        tracked: root.tracked
        elsewhere: root.elsewhere
        unlinked: root.unlinked
    }

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.10)
        clip: true

        Row {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            spacing: 2

            // Rounded at the leading edge as the track is (and at the
            // trailing edge when it fills the bar).
            Rectangle {
                objectName: "solidShare"
                width: shareModel.solidWidth
                height: parent.height
                radius: height / 2
                color: Brand.marigold
                Rectangle {
                    visible: parent.width > parent.height && parent.width < root.width
                    anchors.right: parent.right
                    width: parent.height
                    height: parent.height
                    color: Brand.marigold
                }
            }
            Item {
                objectName: "hatchedShare"
                visible: shareModel.hatchedWidth > 0
                width: shareModel.hatchedWidth
                height: parent.height

                Rectangle {
                    anchors.fill: parent
                    color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.18)
                }
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeWidth: 1
                        strokeColor: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.6)
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [2, 2]
                        fillColor: "transparent"
                        startX: 0.5
                        startY: 0.5
                        PathLine { x: root.shares.hatchedWidth - 0.5; y: 0.5 }
                        PathLine { x: root.shares.hatchedWidth - 0.5; y: 9.5 }
                        PathLine { x: 0.5; y: 9.5 }
                        PathLine { x: 0.5; y: 0.5 }
                    }
                }
            }
        }
    }
}
