import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The entry editor's offer to split the entry as agents worked: the title,
// the split buttons, the evidence strip, one row per part (with "Choose
// Project" for a repository on no project, or the branch rules of a linked
// one) and where the work moved. The buttons only hand the split to the
// host: `onApply` gets the shares, `onSeparate` (optional) the stretches,
// `onDismiss` (optional) keeps the entry as it is.
Pane {
    id: root

    required property Tracker tracker
    required property var suggestion
    required property var onApply
    property var onSeparate: null
    property var onDismiss: null
    readonly property SplitSuggestionBannerModel model: banner

    objectName: "SplitSuggestionBanner"
    padding: 10
    background: Rectangle {
        radius: 8
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.045)
        border.width: 1
        border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.1)
    }

    SplitSuggestionBannerModel {
        id: banner
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
        suggestion: root.suggestion
        hasSeparate: root.onSeparate !== null && root.onSeparate !== undefined
        hasDismiss: root.onDismiss !== null && root.onDismiss !== undefined
        secondary: Brand.secondary
        onApplied: parts => root.onApply(parts)
        onSeparated: stretches => root.onSeparate(stretches)
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 8

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            SymbolIcon {
                name: "sparkles"
                size: 13
                color: Brand.brandText
            }
            Label {
                objectName: "bannerTitle"
                text: banner.title
                font.pixelSize: Brand.calloutSize
                font.weight: Font.DemiBold
                color: Brand.primary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Button {
                objectName: "keepAsIs"
                visible: banner.hasDismiss
                flat: true
                text: "Keep as Is"
                font.pixelSize: Brand.calloutSize
                palette.buttonText: Brand.secondary
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Leave the entry as it is and stop suggesting a split for it"
                onClicked: root.onDismiss()
            }
            Button {
                objectName: "sharesButton"
                visible: banner.showsTwoButtons
                text: banner.sharesTitle
                font.pixelSize: Brand.calloutSize
                enabled: banner.sharesEnabled
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: banner.sharesHelp
                onClicked: banner.applyShares()
            }
            BrandButton {
                objectName: "separateButton"
                visible: banner.showsTwoButtons
                controlSize: "small"
                text: banner.separateTitle
                font.pixelSize: Brand.calloutSize
                enabled: banner.separateEnabled
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: banner.separateHelp
                onClicked: banner.separate()
            }
            BrandButton {
                objectName: "splitButton"
                visible: !banner.showsTwoButtons
                controlSize: "small"
                text: "Split"
                font.pixelSize: Brand.calloutSize
                enabled: banner.sharesEnabled
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: banner.sharesHelp
                onClicked: banner.applyShares()
            }
        }

        EvidenceStrip {
            Layout.fillWidth: true
            suggestion: root.suggestion
            catalog: root.tracker
            time: root.tracker ? banner.timeValue : null
            showsTimes: true
        }

        FlowRow {
            objectName: "bannerParts"
            Layout.fillWidth: true
            spacing: 14
            rowSpacing: 4

            Repeater {
                model: banner.rows
                RowLayout {
                    id: partRow
                    required property var modelData
                    required property int index
                    spacing: 5

                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        color: partRow.modelData.color
                    }
                    Label {
                        text: partRow.modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.calloutSize
                        font.weight: Font.Medium
                        color: Brand.primary
                    }
                    Label {
                        text: partRow.modelData.percentText
                        font.pixelSize: Brand.calloutSize
                        font.family: "DejaVu Sans"
                        color: Brand.secondary
                    }
                    Label {
                        text: partRow.modelData.durationText
                        font.pixelSize: Brand.calloutSize
                        color: Brand.tertiary
                        HoverHandler {
                            id: timeHover
                        }
                        ToolTip.visible: timeHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: partRow.modelData.help
                    }
                    RowLayout {
                        id: chooseButton
                        objectName: "chooseProject"
                        visible: partRow.modelData.control === "link"
                        spacing: 3
                        SymbolIcon {
                            name: "link"
                            size: 11
                            color: Brand.brandText
                        }
                        BrandLinkButton {
                            objectName: "chooseProjectButton"
                            text: "Choose Project"
                            font.pixelSize: Brand.captionSize
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: partRow.modelData.chooseHelp || ""
                            onClicked: banner.linking = partRow.index
                        }
                        Popup {
                            id: choosePopup
                            objectName: "choosePopup"
                            y: chooseButton.height
                            padding: 0
                            // Named as the button that opens it.
                            Component.onCompleted: choosePopup.contentItem.parent.Accessible.name = "Choose Project"
                            visible: banner.linking === partRow.index
                            onClosed: if (banner.linking === partRow.index) banner.linking = -1
                            contentItem: Loader {
                                active: banner.linking === partRow.index
                                sourceComponent: ProjectPicker {
                                    tracker: root.tracker
                                    choosingAnew: true
                                    offersIgnore: true
                                    placeholder: partRow.modelData.placeholder || ""
                                    taken: (projectId, taskId) => false
                                    onIgnore: banner.ignore(partRow.index)
                                    onDismissRequested: banner.linking = -1
                                    // Choices go to the banner's model, which outlives this picker.
                                    Component.onCompleted: banner.attachPicker(pickerModel, partRow.index)
                                }
                            }
                        }
                    }
                    Button {
                        objectName: "branchRulesButton"
                        visible: partRow.modelData.control === "branch"
                        flat: true
                        padding: 2
                        background: Item {}
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: partRow.modelData.branchHelp || ""
                        Accessible.name: partRow.modelData.branchLabel || ""
                        contentItem: SymbolIcon {
                            name: "arrow.triangle.branch"
                            size: 11
                            color: Brand.secondary
                        }
                        onClicked: banner.editBranchRules(partRow.index)
                    }
                }
            }
        }

        Label {
            objectName: "workMovedNote"
            visible: banner.workMovedNote.length > 0
            text: banner.workMovedNote
            textFormat: Text.PlainText
            font.pixelSize: Brand.captionSize
            color: Brand.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    Dialog {
        id: branchRulesSheet
        objectName: "branchRulesSheet"
        // A screen reader names the sheet by the editor's title.
        Component.onCompleted: branchRulesSheet.contentItem.parent.Accessible.name =
            Qt.binding(() => branchRulesSheet.contentItem.item ? branchRulesSheet.contentItem.item.sheetTitle : "")
        modal: true
        anchors.centerIn: Overlay.overlay
        visible: banner.branchRules !== undefined && banner.branchRules !== null
        // The editor has the keys while it shows: its Return and Escape,
        // never the entry editor's underneath.
        focus: true
        onClosed: banner.closeBranchRules()
        contentItem: Loader {
            active: banner.branchRules !== undefined && banner.branchRules !== null
            focus: true
            sourceComponent: BranchRulesEditor {
                repository: banner.branchRules.repository
                tracker: root.tracker
                splits: ScreenEnvironment.desktop ? ScreenEnvironment.desktop.splits : null
                onDismissed: banner.closeBranchRules()
            }
        }
    }
}
