import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// One agent run: a rounded bar in its repository's colour that brightens
// under the pointer and opens the run's details on a click.
Item {
    id: root

    required property ActivityLaneModel lane
    required property string barId
    required property real barX
    required property real barY
    required property real barWidth
    required property real barHeight
    required property string label
    required property color color

    property bool presented: false
    property bool hovering: false

    objectName: "runBar-" + barId
    x: barX
    y: barY
    width: barWidth
    height: barHeight

    Accessible.role: Accessible.Button
    Accessible.name: label
    // A Tab stop while it opens details; Return or Space opens them.
    activeFocusOnTab: true
    Keys.onReturnPressed: root.presented = true
    Keys.onEnterPressed: root.presented = true
    Keys.onSpacePressed: root.presented = true
    Accessible.onPressAction: root.presented = true

    ActivityBarCanvas {
        objectName: "face"
        anchors.fill: parent
        color: root.color
        radius: root.lane.radius
        fillOpacity: root.lane.opacity(root.hovering)
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: root.hovering = hovered
    }

    TapHandler {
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
