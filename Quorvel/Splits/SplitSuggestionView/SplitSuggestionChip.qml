import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The capsule beside an entry whose time the agents' work would split: the
// split action title, or a dot and a figure per part; resting the pointer
// on it for 0.6 s opens the evidence. A click runs `action`.
Item {
    id: root

    required property var catalog
    required property var time
    required property var suggestion
    required property var start
    required property var stop
    required property var action
    readonly property bool hovering: chip.hovering
    readonly property bool showsEvidence: chip.showsEvidence
    readonly property SplitSuggestionChipModel model: chip

    objectName: "SplitSuggestionChip"
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    SplitSuggestionChipModel {
        id: chip
        tracker: root.catalog
        time: root.time
        suggestion: root.suggestion
        start: root.start
        stop: root.stop
        secondary: Brand.secondary
    }

    Button {
        id: button
        objectName: "chipButton"
        anchors.fill: parent
        flat: true
        topPadding: 3
        bottomPadding: 3
        leftPadding: 8
        rightPadding: 8
        Accessible.name: chip.accessibleLabel
        Accessible.description: chip.hint
        contentItem: RowLayout {
            spacing: 5
            SymbolIcon {
                name: "sparkles"
                size: 11
                color: Brand.brandText
            }
            Label {
                objectName: "chipTitle"
                visible: chip.showsTitle
                text: chip.title
                font.pixelSize: Brand.captionSize
                font.weight: Font.Medium
                font.family: "DejaVu Sans"
            }
            Repeater {
                model: chip.showsTitle ? [] : chip.parts
                RowLayout {
                    required property var modelData
                    required property int index
                    spacing: 5
                    Label {
                        visible: index > 0
                        text: "·"
                        color: Brand.secondary
                        font.pixelSize: Brand.captionSize
                    }
                    Rectangle {
                        width: 7
                        height: 7
                        radius: 3.5
                        color: modelData.color
                    }
                    Label {
                        objectName: "chipFigure"
                        text: modelData.figure
                        font.pixelSize: Brand.captionSize
                        font.weight: Font.Medium
                        font.family: "DejaVu Sans"
                    }
                }
            }
        }
        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.07)
        }
        onClicked: root.action()

        HoverHandler {
            onHoveredChanged: chip.hovering = hovered
        }
    }

    Popup {
        id: evidencePopup
        objectName: "evidencePopup"
        // Named as the chip that opens it.
        Component.onCompleted: evidencePopup.contentItem.parent.Accessible.name = Qt.binding(() => chip.accessibleLabel)
        y: root.height + 4
        x: (root.width - width) / 2
        padding: 0
        visible: chip.showsEvidence
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: chip.showsEvidence = false
        contentItem: EvidencePopover {
            suggestion: root.suggestion
            catalog: root.catalog
            time: root.time
        }
    }
}
