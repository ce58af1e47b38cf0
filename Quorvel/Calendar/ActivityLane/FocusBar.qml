import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// One focus block: a stack of segments, one per repository, each as tall
// as its share, in the repository's colour. While interactive it brightens
// under the pointer and opens its details on a click; otherwise it takes
// no part in input at all, so clicks reach what lies beneath.
Item {
    id: root

    required property ActivityLaneModel lane
    required property string barId
    required property real barX
    required property real barY
    required property real barWidth
    required property real barHeight
    required property string label
    required property var segments
    required property real gap

    property bool presented: false
    property bool hovering: false

    objectName: "focusBar-" + barId
    x: barX
    y: barY
    width: barWidth
    height: barHeight
    enabled: lane.interactive

    Accessible.role: lane.interactive ? Accessible.Button : Accessible.NoRole
    Accessible.name: label
    // A Tab stop while it opens details; Return or Space opens them.
    activeFocusOnTab: lane.interactive
    Keys.onReturnPressed: root.presented = true
    Keys.onEnterPressed: root.presented = true
    Keys.onSpacePressed: root.presented = true
    Accessible.onPressAction: if (lane.interactive) root.presented = true

    ActivityBarCanvas {
        objectName: "face"
        anchors.fill: parent
        segments: root.segments
        gap: root.gap
        radius: root.lane.radius
        fillOpacity: root.lane.opacity(root.hovering)
    }

    HoverHandler {
        enabled: root.lane.interactive
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: root.hovering = hovered
    }

    TapHandler {
        enabled: root.lane.interactive
        onTapped: root.presented = true
    }

    FocusFrame {
        inset: -2
        shown: root.activeFocus
    }

    ActivityPopup {
        bar: root
        lane: root.lane
        barId: root.barId
    }
}
