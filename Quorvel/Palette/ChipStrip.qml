import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The palette's picks as small rounded chips, each naming its pick (a
// project's dot, or the client, tag or billable symbol, and its text) with a
// button that removes it. At most 330 wide; wider chips scroll sideways
// without indicators. `chips` are the view model's maps of "mark", "color",
// "text" and "removeLabel"; `remove(index)` reports a press.
Flickable {
    id: root

    required property var chips

    signal remove(int index)

    implicitWidth: Math.min(330, strip.implicitWidth)
    implicitHeight: 26
    contentWidth: strip.implicitWidth
    contentHeight: 26
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: "Picked for the entry"

    Row {
        id: strip
        spacing: 4

        Repeater {
            model: root.chips

            Rectangle {
                id: chip
                required property var modelData
                required property int index
                // The kind's symbol; a project chip shows its dot instead.
                readonly property string symbolName: modelData.mark === "dot" ? "" : modelData.mark

                objectName: "chip" + index
                width: chipRow.implicitWidth + 8 + 6
                height: 26
                radius: 6
                color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.08)

                Row {
                    id: chipRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5

                    ProjectDot {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.modelData.mark === "dot"
                        color: chip.modelData.color
                        size: 8
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.modelData.mark !== "dot"
                        name: chip.symbolName.length > 0 ? chip.symbolName : "number"
                        size: 12
                        color: Brand.secondary
                    }
                    Label {
                        objectName: "chipText"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        text: chip.modelData.text
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.calloutSize
                        font.weight: Font.Medium
                        color: Brand.primary
                        maximumLineCount: 1
                    }
                    AbstractButton {
                        id: chipRemove
                        objectName: "chipRemove"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        focusPolicy: Qt.NoFocus
                        Accessible.name: chip.modelData.removeLabel
                        Accessible.onPressAction: AccessiblePress.click(chipRemove)
                        contentItem: SymbolIcon {
                            name: "xmark"
                            size: 8
                            color: Brand.secondary
                        }
                        onClicked: root.remove(chip.index)
                    }
                }
            }
        }
    }
}
