import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The review of what the agents proposed: a header with the count, the
// waiting proposals by day (each day with its strip and its cards), what was
// saved in this review with an undo each, and at the bottom Discard All,
// Close or Done, and Add All. Escape closes, Return adds. Without a tracker
// the sheet stays empty.
Item {
    id: root
    objectName: "ProposalReview"

    required property Tracker tracker
    readonly property alias reviewModel: reviewModel
    // The sheet's name to a screen reader: its title.
    readonly property string sheetTitle: reviewModel.title

    implicitWidth: 760
    implicitHeight: 600
    focus: true

    ProposalReviewModel {
        id: reviewModel
        objectName: "reviewModel"
        model: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
    }

    // While the entry editor is open over the review its keys are its own.
    Keys.onEscapePressed: if (!reviewModel.editing) reviewModel.close()
    Keys.onReturnPressed: if (!reviewModel.editing && reviewModel.addEnabled) reviewModel.addAll()
    Keys.onEnterPressed: if (!reviewModel.editing && reviewModel.addEnabled) reviewModel.addAll()

    Rectangle {
        anchors.fill: parent
        color: root.palette.window
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !!root.tracker
        spacing: 0

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                Layout.alignment: Qt.AlignTop
                radius: 9
                color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.18)
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "sparkles"
                    size: 20
                    color: Brand.brandText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3
                Label {
                    objectName: "reviewTitle"
                    text: reviewModel.title
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Brand.primary
                }
                Label {
                    objectName: "reviewSubtitle"
                    Layout.fillWidth: true
                    text: reviewModel.subtitle
                    font.pixelSize: Brand.bodySize
                    color: Brand.secondary
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Brand.separator }

        // Content.
        ScrollView {
            id: scroller
            objectName: "reviewList"
            visible: reviewModel.showsList
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Column {
                width: scroller.availableWidth
                topPadding: 20
                bottomPadding: 20

                Repeater {
                    model: reviewModel.items
                    Item {
                        id: item
                        required property string kind
                        required property real topSpacing
                        required property var itemData
                        width: scroller.availableWidth
                        height: topSpacing + (loader.item ? loader.item.implicitHeight : 0)
                        Loader {
                            id: loader
                            x: 20
                            y: item.topSpacing
                            width: parent.width - 40
                            sourceComponent: item.kind === "day" ? daySection
                                           : item.kind === "proposal" ? proposalCard
                                           : item.kind === "savedHeading" ? savedHeading
                                           : item.kind === "saved" ? savedItem : null
                            onLoaded: {
                                loader.item.info = Qt.binding(() => item.itemData)
                                loader.item.width = Qt.binding(() => loader.width)
                            }
                        }
                    }
                }
            }
        }

        Item {
            objectName: "emptyState"
            visible: !reviewModel.showsList
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 80, 420)
                spacing: 8
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "sparkles"
                    size: 36
                    color: Brand.secondary
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Nothing waiting")
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Brand.primary
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("When you ask Claude Code or Codex to add or change time, what they propose waits here.")
                    wrapMode: Text.Wrap
                    font.pixelSize: Brand.bodySize
                    color: Brand.secondary
                }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Brand.separator }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 10
            Button {
                objectName: "discardAll"
                visible: reviewModel.hasPending
                text: qsTr("Discard All")
                palette.buttonText: Brand.red
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Throw away every proposal waiting here")
                onClicked: reviewModel.discardAll()
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "needText"
                visible: text.length > 0
                text: reviewModel.needText
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
            }
            Button {
                objectName: "closeButton"
                text: reviewModel.closeTitle
                onClicked: reviewModel.close()
            }
            BrandButton {
                objectName: "addAll"
                visible: reviewModel.hasPending
                controlSize: "large"
                text: reviewModel.addTitle
                enabled: reviewModel.addEnabled
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Save every proposal nothing stands in the way of")
                onClicked: reviewModel.addAll()
            }
        }
    }

    Component {
        id: daySection
        Column {
            property var info: ({})
            spacing: 10
            RowLayout {
                width: parent.width
                Label {
                    objectName: "dayTitle"
                    text: info.title || ""
                    font.pixelSize: Brand.bodySize
                    font.weight: Font.DemiBold
                    color: Brand.primary
                    Layout.alignment: Qt.AlignBaseline
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "dayTotal"
                    visible: text.length > 0
                    text: info.totalText || ""
                    font.pixelSize: Brand.calloutSize
                    color: Brand.secondary
                    Layout.alignment: Qt.AlignBaseline
                }
            }
            DayStrip {
                width: parent.width
                layout: info.strip
            }
        }
    }

    Component {
        id: proposalCard
        ProposalRow {
            property var info: ({})
            row: info
            catalog: root.tracker
            onAccepted: reviewModel.accept(info.id)
            onEdited: reviewModel.edit(info.id)
            onDiscarded: reviewModel.discard(info.id)
        }
    }

    Component {
        id: savedHeading
        Label {
            property var info: ({})
            text: qsTr("Saved in this review")
            font.pixelSize: Brand.bodySize
            font.weight: Font.DemiBold
            color: Brand.primary
        }
    }

    Component {
        id: savedItem
        Rectangle {
            property var info: ({})
            objectName: "savedItem"
            implicitHeight: savedRow.implicitHeight + 16
            radius: 8
            color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.04)
            RowLayout {
                id: savedRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 10
                SymbolIcon {
                    name: "checkmark.circle.fill"
                    size: 14
                    color: "#34C759"
                    Layout.alignment: Qt.AlignVCenter
                }
                Label {
                    objectName: "savedDescription"
                    text: info.description || ""
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.calloutSize
                    color: info.descriptionIsEmpty ? Brand.secondary : Brand.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.maximumWidth: 360
                }
                Label {
                    text: info.verb || ""
                    font.pixelSize: Brand.calloutSize
                    color: Brand.secondary
                }
                Item { Layout.fillWidth: true }
                Label {
                    text: info.rangeText || ""
                    font.pixelSize: Brand.calloutSize
                    color: Brand.secondary
                }
                Button {
                    objectName: "undoButton"
                    text: qsTr("Undo")
                    font.pixelSize: Brand.calloutSize
                    enabled: !!info.undoEnabled
                    onClicked: reviewModel.undo(info.proposalId)
                }
            }
        }
    }

    // The entry editor over the review while a proposal is edited first.
    Popup {
        id: editorSheet
        objectName: "proposalEditor"
        // A screen reader names the sheet by the editor's title.
        Component.onCompleted: editorSheet.contentItem.parent.Accessible.name =
            Qt.binding(() => editorSheet.contentItem.item ? editorSheet.contentItem.item.sheetTitle : "")
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        focus: true
        width: 560
        height: 420
        onClosed: {
            reviewModel.closeEditor()
            root.forceActiveFocus()
        }
        readonly property bool wanted: reviewModel.editing
        onWantedChanged: wanted ? open() : close()
        contentItem: Loader {
            active: editorSheet.wanted
            sourceComponent: EntryEditor {
                tracker: root.tracker
                review: reviewModel
            }
        }
    }
}
