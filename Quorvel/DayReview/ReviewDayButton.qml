import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The way from a day's header into its review: "sparkles", the count and
// " to review". `scope` names the days ({ days: ["yyyy-MM-dd", …] }).
Button {
    id: root

    required property int count
    required property var scope

    objectName: "ReviewDayButton"
    flat: true
    padding: 2
    leftPadding: 6
    rightPadding: 6
    ToolTip.visible: hovered
    ToolTip.text: qsTr("Review this day's suggestions in one place")
    contentItem: RowLayout {
        spacing: 4
        SymbolIcon {
            name: "sparkles"
            size: 12
            color: Brand.brandText
        }
        Label {
            objectName: "reviewCount"
            text: root.count + qsTr(" to review")
            font.pixelSize: Brand.calloutSize
            color: Brand.brandText
        }
    }
}
