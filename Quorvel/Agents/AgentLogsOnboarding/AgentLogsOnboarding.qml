import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The agent-logs onboarding sheet: the step's content (the loading view
// until the findings are known), a divider and the footer with the step
// dots and the step's buttons. Everything it shows and does comes from
// AgentLogsOnboardingModel; Return presses the primary button, Escape the
// closing one (the link step has none).
Item {
    id: root
    objectName: "AgentLogsOnboarding"

    required property Tracker tracker
    readonly property AgentLogsOnboardingModel onboarding: sheetModel
    // The sheet's name to a screen reader: the heading of its step.
    readonly property string sheetTitle: sheetModel.stepName === "review" ? sheetModel.reviewHeading
                                       : sheetModel.stepName === "link" ? root.linkHeading
                                       : sheetModel.loading ? sheetModel.loadingText : sheetModel.headline

    readonly property string linkHeading: qsTr("Link repositories to projects")

    implicitWidth: 600
    implicitHeight: column.implicitHeight
    focus: true

    AgentLogsOnboardingModel {
        id: sheetModel
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
    }
    Component.onCompleted: sheetModel.start()

    // The sheet has the keys as it shows, when its window comes forward (the
    // settings' "Show What the Logs Found…" opens it behind them) and when a
    // step takes the place of what had them; never over the branch rules.
    function takeKeys() {
        if (!root.visible || rulesSheet.visible) return
        for (let item = root.Window.activeFocusItem; item; item = item.parent)
            if (item === root) return
        root.forceActiveFocus()
    }
    onVisibleChanged: if (visible) Qt.callLater(root.takeKeys)
    Connections {
        target: sheetModel
        function onStepChanged() { Qt.callLater(root.takeKeys) }
        function onFindingsChanged() { Qt.callLater(root.takeKeys) }
    }
    Connections {
        target: root.Window.window
        function onActiveChanged() { if (root.Window.window && root.Window.window.active) Qt.callLater(root.takeKeys) }
    }

    Keys.onReturnPressed: (event) => { event.accepted = true; primaryButton.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; primaryButton.clicked() }
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        if (sheetModel.stepName !== "link") sheetModel.close()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: content.implicitHeight + 52

            Loader {
                id: content
                objectName: "stepContent"
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.rightMargin: 32
                anchors.topMargin: 28
                anchors.bottomMargin: 24
                sourceComponent: sheetModel.loading ? loadingView
                               : sheetModel.stepName === "found" ? foundStep
                               : sheetModel.stepName === "link" ? linkStep : reviewStep
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Brand.separator
        }

        RowLayout {
            objectName: "footer"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 10

            Row {
                objectName: "stepDots"
                spacing: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: sheetModel.stepLabel
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        readonly property bool current: index + 1 === sheetModel.stepNumber
                        width: current ? 18 : 6
                        height: 6
                        radius: 3
                        color: current ? Brand.marigold : Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.15)
                        Behavior on width { SpringAnimation { spring: 4; damping: 0.85 } }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "secondaryButton"
                text: sheetModel.stepName === "found" ? qsTr("Close")
                    : sheetModel.stepName === "link" ? qsTr("Back") : qsTr("Done")
                onClicked: sheetModel.stepName === "link" ? sheetModel.back() : sheetModel.close()
            }
            BrandButton {
                id: primaryButton
                objectName: "primaryButton"
                controlSize: "large"
                visible: sheetModel.stepName !== "review" || sheetModel.reviewCount > 0
                enabled: sheetModel.primaryEnabled
                text: sheetModel.stepName === "found" ? sheetModel.primaryTitle
                    : sheetModel.stepName === "link" ? sheetModel.saveTitle : sheetModel.reviewButtonTitle
                onClicked: {
                    if (!visible || !enabled) return
                    if (sheetModel.stepName === "found") sheetModel.primary()
                    else if (sheetModel.stepName === "link") sheetModel.save()
                    else sheetModel.reviewLastWeek()
                }
            }
        }
    }

    Component {
        id: loadingView
        ColumnLayout {
            objectName: "loadingView"
            spacing: 12
            // At least 280 tall while the findings load.
            implicitHeight: Math.max(280, busy.implicitHeight + 12 + loadingLabel.implicitHeight)
            Item { Layout.fillHeight: true }
            BusyIndicator {
                id: busy
                Layout.alignment: Qt.AlignHCenter
                running: true
            }
            Label {
                id: loadingLabel
                objectName: "loadingText"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: sheetModel.loadingText
                color: Brand.secondary
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: foundStep
        ColumnLayout {
            objectName: "foundStep"
            spacing: 0
            Eyebrow { text: sheetModel.eyebrow }
            Label {
                objectName: "figure"
                visible: sheetModel.showsFigure
                Layout.topMargin: 10
                text: sheetModel.figure
                textFormat: Text.PlainText
                color: Brand.brandText
                font.pixelSize: 44
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "headline"
                Layout.fillWidth: true
                Layout.topMargin: sheetModel.showsFigure ? 0 : 10
                text: sheetModel.headline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: sheetModel.showsFigure ? 17 : 20
                font.weight: sheetModel.showsFigure ? Font.Medium : Font.DemiBold
            }
            ShareBar {
                objectName: "shareBar"
                visible: sheetModel.showsShareBar
                Layout.fillWidth: true
                Layout.topMargin: 18
                tracked: sheetModel.tracked
                elsewhere: sheetModel.otherProjects
                unlinked: sheetModel.unlinked
            }
            Label {
                objectName: "shareCaption"
                visible: sheetModel.showsShareBar
                Layout.topMargin: 6
                text: sheetModel.shareCaption
                textFormat: Text.PlainText
                color: Brand.secondary
                font.pixelSize: Brand.captionSize + 1
            }
            RowLayout {
                Layout.fillWidth: true
                // As tall as its tallest tile, never more.
                Layout.fillHeight: false
                Layout.topMargin: 22
                spacing: 10
                Repeater {
                    model: sheetModel.tiles
                    delegate: Tile {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        Layout.alignment: Qt.AlignTop
                        symbol: modelData.symbol
                        value: modelData.value
                        caption: modelData.caption
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                spacing: 6
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    name: "info.circle"
                    color: Brand.secondary
                    size: 13
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Counted by where your prompts went. Time without prompts stays on the timer's project. Nothing changes until you take a suggestion.")
                    wrapMode: Text.Wrap
                    color: Brand.secondary
                    font.pixelSize: Brand.captionSize + 1
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: linkStep
        ColumnLayout {
            objectName: "linkStep"
            spacing: 0
            Label {
                text: root.linkHeading
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: sheetModel.linkIntro
                wrapMode: Text.Wrap
                color: Brand.secondary
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.preferredHeight: Math.min(300, list.contentHeight)
                radius: 10
                color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.03)
                border.width: 1
                border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.10)

                ListView {
                    id: list
                    objectName: "repositoryList"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    clip: true
                    model: sheetModel.repositories
                    ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                    delegate: Item {
                        id: row
                        required property string repositoryKey
                        required property string choiceKey
                        required property string name
                        required property string origin
                        required property string identity
                        required property string attention
                        required property real barWidth
                        required property color dot
                        required property string choice
                        required property bool last
                        objectName: "repositoryRow_" + name
                        width: ListView.view.width
                        implicitHeight: rowLayout.implicitHeight + 20

                        RowLayout {
                            id: rowLayout
                            anchors.fill: parent
                            anchors.topMargin: 10
                            anchors.bottomMargin: 10
                            spacing: 12

                            Rectangle {
                                width: 10
                                height: 10
                                radius: 5
                                color: row.dot
                            }
                            ColumnLayout {
                                spacing: 3
                                Layout.fillWidth: true
                                RowLayout {
                                    spacing: 8
                                    Label {
                                        text: row.name
                                        textFormat: Text.PlainText
                                        font.weight: Font.DemiBold
                                    }
                                    Label {
                                        visible: row.origin.length > 0
                                        Layout.fillWidth: true
                                        text: row.origin
                                        textFormat: Text.PlainText
                                        elide: Text.ElideMiddle
                                        color: Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.7)
                                        font.pixelSize: Brand.captionSize + 1
                                    }
                                }
                                RowLayout {
                                    spacing: 8
                                    Item {
                                        implicitWidth: 120
                                        implicitHeight: 4
                                        Rectangle {
                                            width: row.barWidth
                                            height: 4
                                            radius: 2
                                            color: Qt.rgba(row.dot.r, row.dot.g, row.dot.b, 0.7)
                                        }
                                    }
                                    Label {
                                        text: row.attention
                                        color: Brand.secondary
                                        font.pixelSize: Brand.captionSize + 1
                                    }
                                }
                            }
                            ComboBox {
                                id: picker
                                objectName: "projectPicker"
                                Layout.preferredWidth: 180
                                model: sheetModel.projectChoices
                                textRole: "text"
                                valueRole: "value"
                                // Depends on the count, so it follows the items once they are made.
                                currentIndex: count > 0 ? indexOfValue(row.choice) : -1
                                Accessible.name: qsTr("Project for ") + row.name
                                // The divider stands for nothing: landing on it (by the arrow
                                // keys) keeps the choice, and the picker follows it again.
                                onActivated: (index) => {
                                    if (sheetModel.projectChoices[index].divider)
                                        currentIndex = Qt.binding(() => count > 0 ? indexOfValue(row.choice) : -1)
                                    else
                                        sheetModel.choose(row.choiceKey, valueAt(index))
                                }
                                delegate: ItemDelegate {
                                    id: choiceItem
                                    required property var modelData
                                    required property int index
                                    readonly property bool divider: !!modelData.divider
                                    objectName: divider ? "pickerDivider" : "pickerItem"
                                    width: ListView.view ? ListView.view.width : implicitWidth
                                    height: divider ? 9 : implicitHeight
                                    enabled: !divider
                                    text: divider ? "" : modelData.text
                                    highlighted: picker.highlightedIndex === index
                                    // Project names are the server's: plain text.
                                    contentItem: Label {
                                        text: choiceItem.text
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        verticalAlignment: Text.AlignVCenter
                                        color: choiceItem.highlighted ? choiceItem.palette.highlightedText : choiceItem.palette.text
                                    }
                                    Rectangle {
                                        visible: choiceItem.divider
                                        anchors.verticalCenter: parent.verticalCenter
                                        x: 8
                                        width: parent.width - 16
                                        height: 1
                                        color: Brand.separator
                                    }
                                }
                            }
                            BranchRulesButton {
                                objectName: "branchRulesButton"
                                shortForm: true
                                iconOnly: true
                                repository: ({ key: row.repositoryKey, name: row.name, identity: row.identity })
                                onEdit: sheetModel.editBranchRules(row.choiceKey)
                            }
                        }
                        Rectangle {
                            visible: !row.last
                            anchors.bottom: parent.bottom
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 34
                            height: 1
                            color: Brand.separator
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    Component {
        id: reviewStep
        ColumnLayout {
            objectName: "reviewStep"
            spacing: 0
            Label {
                objectName: "reviewHeading"
                Layout.fillWidth: true
                text: sheetModel.reviewHeading
                wrapMode: Text.Wrap
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Label {
                visible: sheetModel.reviewCount > 0
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: sheetModel.reviewSummary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Brand.secondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                spacing: 14
                Repeater {
                    model: sheetModel.ways
                    delegate: Way {
                        required property var modelData
                        Layout.fillWidth: true
                        symbol: modelData.symbol
                        title: modelData.title
                        caption: modelData.caption
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    // The branch-rules editor over the sheet while a row's button asks for
    // it; its closing, saved or not, brings the pickers in line with the links.
    Popup {
        id: rulesSheet
        objectName: "branchRulesSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        // The editor has the keys while it shows: its Return and Escape,
        // never the link step's buttons underneath.
        focus: true
        closePolicy: Popup.CloseOnEscape
        onClosed: {
            sheetModel.closeBranchRules()
            // Back in the onboarding, its step has the keys again.
            root.forceActiveFocus()
        }
        Connections {
            target: sheetModel
            function onBranchRulesChanged() {
                if (sheetModel.branchRules !== undefined && sheetModel.branchRules !== null)
                    rulesSheet.open()
                else
                    rulesSheet.close()
            }
        }
        // A screen reader names the sheet by the editor's title.
        Component.onCompleted: rulesSheet.contentItem.parent.Accessible.name =
            Qt.binding(() => rulesSheet.contentItem.item ? rulesSheet.contentItem.item.sheetTitle : "")
        contentItem: Loader {
            active: rulesSheet.visible
            focus: true
            sourceComponent: BranchRulesEditor {
                repository: sheetModel.branchRules
                tracker: root.tracker
                splits: ScreenEnvironment.desktop ? ScreenEnvironment.desktop.splits : null
                onDismissed: rulesSheet.close()
            }
        }
    }
}
