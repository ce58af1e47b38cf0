import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The offer to split the edited time as the agents worked: the title,
// "Keep as Is" (when `onDismiss` is given), and the split as percent shares
// ("Split 60 · 40") or, when `onSeparate` is given and the suggestion has
// stretches, as separate entries. Nothing is saved from here.
Rectangle {
    id: root

    required property QtObject tracker
    required property var suggestion
    required property var onApply
    property var onSeparate: null
    property var onDismiss: null

    readonly property var stretches: root.onSeparate ? SuggestedSplit.stretches(root.tracker, root.suggestion) : []

    objectName: "SplitSuggestionBanner"
    implicitHeight: column.implicitHeight + 20
    implicitWidth: column.implicitWidth + 20
    radius: 8
    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.045)
    border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.1)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        RowLayout {
            spacing: 6
            SymbolIcon { name: "sparkles"; size: 14; color: Brand.brandText }
            Label {
                text: SuggestedSplit.title(root.suggestion)
                font.pixelSize: Brand.calloutSize
                font.weight: Font.DemiBold
                color: Brand.primary
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "keepAsIs"
                visible: root.onDismiss !== null && root.onDismiss !== undefined
                flat: true
                text: "Keep as Is"
                font.pixelSize: Brand.calloutSize
                ToolTip.visible: hovered
                ToolTip.text: "Leave the entry as it is and stop suggesting a split for it"
                onClicked: root.onDismiss()
            }
        }

        RowLayout {
            spacing: 8
            Button {
                objectName: "applyShares"
                text: root.stretches.length > 0 ? SuggestedSplit.sharesTitle(root.suggestion) : "Split"
                onClicked: {
                    const parts = SuggestedSplit.shares(root.tracker, root.suggestion)
                    if (parts.length > 0) root.onApply(parts)
                }
            }
            BrandButton {
                objectName: "separate"
                visible: root.stretches.length > 0
                text: "Split into " + root.stretches.length + " entries"
                onClicked: root.onSeparate(root.stretches)
            }
        }
    }
}
