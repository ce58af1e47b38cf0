import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The label of a filter button (and of the hosts' own menus): an optional
// symbol, the text, a marigold badge with the count from 1 on, and a
// chevron, in the brand text colour while `active`, else the primary one.
RowLayout {
    id: root

    required property string text
    property string systemImage: ""
    property int count: 0
    property bool active: false
    readonly property color tint: active ? Brand.brandText : Brand.primary

    spacing: 4

    Loader {
        active: root.systemImage.length > 0
        visible: active
        Layout.alignment: Qt.AlignVCenter
        sourceComponent: SymbolIcon {
            name: root.systemImage
            color: root.tint
            size: 14
        }
    }

    Text {
        objectName: "text"
        Layout.alignment: Qt.AlignVCenter
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: Brand.calloutSize
        color: root.tint
    }

    Rectangle {
        objectName: "badge"
        visible: root.count >= 1
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: Math.max(implicitHeight, badgeText.implicitWidth + 10)
        implicitHeight: badgeText.implicitHeight + 2
        radius: height / 2
        color: Brand.marigold

        Text {
            textFormat: Text.PlainText
            id: badgeText
            objectName: "badgeText"
            anchors.centerIn: parent
            text: root.count
            font.pixelSize: Brand.captionSize
            font.weight: Font.DemiBold
            color: Brand.brandInk
        }
    }

    SymbolIcon {
        Layout.alignment: Qt.AlignVCenter
        name: "chevron.down"
        color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.5)
        size: Brand.caption2Size
    }
}
