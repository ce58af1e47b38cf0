import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The switch for agent activity in the calendar's header: "sparkles" in
// the brand's colour on the accent tint while on, secondary while off.
// `help` is the screen's text for the current state; clicking flips `isOn`
// through `toggled`.
Button {
    id: root

    property bool isOn: false
    property string help: ""
    signal toggled(bool on)

    objectName: "ActivityToggle"
    implicitWidth: 34
    implicitHeight: 26
    padding: 4
    ToolTip.visible: hovered
    ToolTip.text: help
    // A toggle, checked while on ("On"/"Off" is its description); a click
    // flips `checked` itself, so `isOn`'s binding is set again after it.
    checkable: true
    checked: isOn
    Accessible.checkable: true
    Accessible.name: qsTr("Agent activity")
    Accessible.description: isOn ? qsTr("On") : qsTr("Off")
    onClicked: {
        root.toggled(!root.isOn)
        checked = Qt.binding(() => root.isOn)
    }

    background: Rectangle {
        radius: 6
        color: root.isOn ? Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.22) : "transparent"
        border.width: 1
        border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.15)
    }
    contentItem: Item {
        implicitWidth: 18
        implicitHeight: 16
        SymbolIcon {
            anchors.centerIn: parent
            name: "sparkles"
            size: 14
            color: root.isOn ? Brand.brandText : Brand.secondary
        }
    }
}
