import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The "Change proposed" marker of an entry row whose entry a waiting
// proposal would change: a marigold capsule with a dashed edge. A click runs
// `action` (the entry list's: open the review); its help shows on hover. It
// has no hover look of its own.
Item {
    id: root
    objectName: "ProposalChip"

    // Run on each click.
    property var action: null

    readonly property string helpText: qsTr("An agent proposed changing this entry. Review it.")

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 4

    AbstractButton {
        id: button
        objectName: "chipButton"
        anchors.fill: parent
        padding: 0
        hoverEnabled: true
        onClicked: if (root.action) root.action()

        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.helpText
        Accessible.name: qsTr("Change proposed")
        Accessible.description: root.helpText
        Accessible.onPressAction: AccessiblePress.click(button)

        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.18)
            }
            DashedOutline {
                anchors.fill: parent
                radius: height / 2
                strokeWidth: 1
                dashPattern: [3, 2]
                strokeColor: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.5)
            }
        }

        contentItem: Item {
            Row {
                id: label
                anchors.centerIn: parent
                spacing: 3
                SymbolIcon {
                    name: "sparkles"
                    size: Brand.captionSize
                    color: Brand.brandText
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    objectName: "chipText"
                    text: qsTr("Change proposed")
                    font.pixelSize: Brand.captionSize
                    font.weight: Font.Medium
                    color: Brand.brandText
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
