import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The way from a day's header into its review: "sparkles", the count and
// " to review" on a marigold capsule. `scope` names the days it opens
// ({ days: ["yyyy-MM-dd", …] }); a click opens the review of exactly those
// days through the desktop controller.
Button {
    id: root

    required property int count
    required property var scope

    objectName: "ReviewDayButton"
    flat: true
    padding: 2
    leftPadding: 8
    rightPadding: 8
    ToolTip.visible: hovered
    ToolTip.text: qsTr("Review this day's suggestions in one place")
    Accessible.name: root.count + qsTr(" to review")
    Accessible.description: ToolTip.text
    onClicked: if (ScreenEnvironment.desktop) ReviewDays.open(ScreenEnvironment.desktop, root.scope ? root.scope.days : [])

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, root.down ? 0.26 : 0.16)
    }
    contentItem: RowLayout {
        spacing: 4
        SymbolIcon {
            name: "sparkles"
            size: 11
            color: Brand.brandText
        }
        Label {
            objectName: "reviewCount"
            text: root.count + qsTr(" to review")
            font.pixelSize: Brand.captionSize
            font.weight: Font.Medium
            color: Brand.primary
        }
    }
}
