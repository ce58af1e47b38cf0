import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The button of primary actions: the label in ink on a marigold rounded
// rectangle. `controlSize` is "small", "regular" or "large": only "large"
// takes the roomy values (padding 8/16, radius 8); every other size 4/10
// and radius 6. The fill fades to 0.8 while pressed; the whole button shows
// at 0.55 while disabled. The whole padded rectangle takes clicks.
Button {
    id: control

    property string controlSize: "regular"
    readonly property bool large: controlSize === "large"

    font.pixelSize: Brand.bodySize
    font.weight: Font.Medium
    topPadding: large ? 8 : 4
    bottomPadding: large ? 8 : 4
    leftPadding: large ? 16 : 10
    rightPadding: large ? 16 : 10
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    opacity: enabled ? 1 : 0.55

    // A system symbol before the label ("plus"), or "" for none.
    property string symbol: ""

    // The label (and symbol) centred in whatever width the button is given.
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5

            // Made only with a symbol: a hidden image would keep its texture.
            Loader {
                objectName: "symbol"
                active: control.symbol.length > 0
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: SymbolIcon {
                    name: control.symbol.length > 0 ? control.symbol : "plus"
                    color: Brand.brandInk
                    size: Math.round(control.font.pixelSize * 1.1)
                }
            }

            Text {
                textFormat: Text.PlainText
                text: control.text
                font: control.font
                color: Brand.brandInk
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        objectName: "fill"
        radius: control.large ? 8 : 6
        color: Brand.marigold
        opacity: control.down ? 0.8 : 1
    }
}
