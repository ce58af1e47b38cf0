import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel
import Quorvel.Style as QuorvelStyle

// The split as one bar 40 points high: a segment per part (tinted, with a
// stripe and its name and percent where they fit) and a draggable divider
// between each two. A press moves the nearest divider to the spot and a drag
// keeps the divider it picked; Alt gives steps of 1 instead of 5; a double
// click evens the two parts beside the nearest divider. New percents go to
// `onPercents`.
Item {
    id: root

    required property var catalog
    required property var parts
    required property var onPercents
    readonly property int dragging: bar.dragging
    // The divider the arrow keys just moved, while its percents go round.
    property int keyedDivider: -1

    function stepFromKeys(index, up) {
        root.keyedDivider = index
        if (up) bar.increment(index)
        else bar.decrement(index)
        Qt.callLater(() => root.keyedDivider = -1)
    }

    objectName: "SplitBar"
    implicitWidth: 400
    implicitHeight: 40
    height: 40

    SystemPalette {
        id: system
    }

    SplitBarModel {
        id: bar
        tracker: root.catalog
        parts: root.parts
        width: root.width
        onPercentsChosen: percents => root.onPercents(percents)
    }

    Item {
        id: segments
        anchors.fill: parent

        Repeater {
            model: bar.segments
            Item {
                id: segment
                required property var modelData
                required property int index
                readonly property color tint: modelData.hasProject ? Brand.fromHex(modelData.colorText) : Brand.secondary
                readonly property color fill: Qt.tint(system.window, Qt.rgba(tint.r, tint.g, tint.b, 0.2))
                readonly property bool first: index === 0
                readonly property bool last: index === bar.segments.length - 1
                objectName: "segment" + index
                x: modelData.x
                width: modelData.width
                height: root.height
                clip: true

                // Rounded at the bar's two ends only.
                Rectangle {
                    x: segment.first ? 0 : -8
                    width: parent.width + (segment.first ? 0 : 8) + (segment.last ? 0 : 8)
                    height: parent.height
                    radius: 7
                    color: segment.fill
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: segment.first ? 4 : 0
                    anchors.rightMargin: segment.last ? 4 : 0
                    anchors.bottom: parent.bottom
                    height: 3
                    color: segment.tint
                }
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 9
                    anchors.right: parent.right
                    anchors.rightMargin: 9
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 8
                    spacing: 5
                    clip: true
                    Label {
                        visible: segment.modelData.showsName
                        text: segment.modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.captionSize
                        font.weight: Font.Medium
                        color: Brand.primary
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, Math.max(0, parent.width - percentLabel.implicitWidth - 5))
                    }
                    Label {
                        id: percentLabel
                        visible: segment.modelData.showsPercent
                        text: segment.modelData.percentText
                        font.pixelSize: Brand.captionSize
                        font.weight: Font.DemiBold
                        font.family: "DejaVu Sans"
                        color: Brand.primary
                    }
                }
            }
        }
    }

    MouseArea {
        id: pointer
        objectName: "splitBarPointer"
        anchors.fill: parent
        cursorShape: Qt.SizeHorCursor
        hoverEnabled: true
        property real startX: 0
        onPressed: mouse => {
            startX = mouse.x;
            bar.dragChanged(startX, mouse.x, (mouse.modifiers & Qt.AltModifier) !== 0);
        }
        onPositionChanged: mouse => {
            if (pressed)
                bar.dragChanged(startX, mouse.x, (mouse.modifiers & Qt.AltModifier) !== 0);
        }
        onReleased: bar.dragEnded()
        onCanceled: bar.dragEnded()
        onDoubleClicked: mouse => bar.doubleClicked(mouse.x)
    }

    Repeater {
        model: bar.dividers
        Item {
            id: divider
            required property var modelData
            required property int index
            readonly property bool dragged: bar.dragging === index
            objectName: "divider" + index
            x: modelData.x - 8
            width: 16
            height: 40
            // An adjustable element: its value is the boundary's place in
            // percent (what Qt's value interface carries), its description
            // the two shares in words; Tab reaches it and the arrows move it.
            readonly property real value: modelData.boundary
            readonly property real minimumValue: 0
            readonly property real maximumValue: 100
            readonly property real stepSize: 5
            activeFocusOnTab: true
            Accessible.role: Accessible.Slider
            Accessible.name: modelData.label
            Accessible.description: modelData.value
            Accessible.focusable: true
            Accessible.onIncreaseAction: bar.increment(index)
            Accessible.onDecreaseAction: bar.decrement(index)
            Keys.onLeftPressed: root.stepFromKeys(index, false)
            Keys.onRightPressed: root.stepFromKeys(index, true)
            // New percents make the dividers anew: the one the keys moved
            // takes them back.
            Component.onCompleted: if (index === root.keyedDivider) forceActiveFocus(Qt.TabFocusReason)
            QuorvelStyle.FocusFrame {
                shown: divider.activeFocus
                inset: 0
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 2
                height: parent.height
                color: system.window
            }
            Rectangle {
                anchors.centerIn: parent
                width: 7
                height: 24
                radius: 3.5
                color: Brand.primary
                border.width: 2
                border.color: system.window
                scale: divider.dragged ? 1.15 : 1
            }
            Rectangle {
                objectName: "dividerBadge"
                visible: divider.dragged
                anchors.horizontalCenter: parent.horizontalCenter
                y: 20 - 32 - height / 2
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: 5
                color: Brand.primary
                Label {
                    id: badgeText
                    anchors.centerIn: parent
                    text: divider.modelData.badge
                    font.pixelSize: Brand.captionSize
                    font.weight: Font.Medium
                    font.family: "DejaVu Sans"
                    color: system.window
                }
            }
        }
    }
}
