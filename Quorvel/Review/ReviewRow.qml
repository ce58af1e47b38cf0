import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One pending item of the day review as a card: the colour stripe (hatched
// for agent work with no entry), what it is, the change line, the notes, the
// repository questions and why one click can't save it, then its times and
// the Not Now, Change… and take buttons. Everything shown comes from
// ReviewRowModel; the card binds no keys. Its buttons raise `take`,
// `change` and `notNow`.
Item {
    id: root

    required property Tracker tracker
    property SplitAdvisor splits: ScreenEnvironment.desktop ? ScreenEnvironment.desktop.splits : null
    required property var item
    property bool selected: false
    property bool busy: false
    readonly property ReviewRowModel rowModel: rowModel
    // What a screen reader hears of the card: its title and its times.
    readonly property string spokenName: [rowModel.hasEntry ? rowModel.description : "Not tracked", rowModel.timesText]
                                         .filter((part) => part.length > 0).join(", ")

    signal take()
    signal change()
    signal notNow()

    objectName: "ReviewRow"
    implicitWidth: card.implicitWidth + 24
    implicitHeight: card.implicitHeight + 24
    opacity: root.busy ? 0.5 : 1
    Accessible.role: Accessible.Grouping
    Accessible.name: root.spokenName
    Accessible.selected: root.selected

    ReviewRowModel {
        id: rowModel
        tracker: root.tracker
        desktop: ScreenEnvironment.desktop
        splits: root.splits
        item: root.item
        busy: root.busy
        secondaryColor: Brand.secondary
        onTakeRequested: root.take()
        onChangeRequested: root.change()
        onNotNowRequested: root.notNow()
    }

    Rectangle {
        objectName: "cardBackground"
        anchors.fill: parent
        radius: 10
        color: root.selected ? Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.10)
                             : Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.03)
        border.width: root.selected ? 1.5 : 1
        border.color: root.selected ? Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.85)
                                    : Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.12)
    }

    RowLayout {
        id: card
        x: 12
        y: 12
        width: root.width - 24
        spacing: 12

        // The colour stripe.
        Item {
            objectName: "stripe"
            Layout.preferredWidth: 4
            Layout.fillHeight: true
            Layout.minimumHeight: 24
            clip: true
            Rectangle {
                anchors.fill: parent
                radius: 2
                visible: !rowModel.stripeHatched
                color: rowModel.stripeColor
            }
            Hatching {
                objectName: "hatching"
                anchors.fill: parent
                visible: rowModel.stripeHatched
                color: Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.7)
                spacing: 4
            }
        }

        // The main column.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6

            RowLayout {
                objectName: "header"
                spacing: rowModel.hasEntry ? 8 : 6
                Layout.fillWidth: true

                Label {
                    objectName: "title"
                    text: rowModel.hasEntry ? rowModel.description : "Not tracked"
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.bodySize
                    font.weight: rowModel.hasEntry && rowModel.descriptionMissing ? Font.Normal : Font.Medium
                    color: rowModel.hasEntry && rowModel.descriptionMissing ? Brand.secondary : Brand.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.minimumWidth: Math.min(implicitWidth, 60)
                    Layout.preferredWidth: implicitWidth
                }
                Label {
                    visible: !rowModel.hasEntry
                    text: "\u00B7 agents were at work"
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.bodySize
                    color: Brand.secondary
                }
                SplitLabel {
                    visible: rowModel.label === "split"
                    catalog: root.tracker
                    parts: rowModel.splitParts
                    font.pixelSize: Brand.calloutSize
                }
                ProjectLabel {
                    visible: rowModel.label === "project"
                    projectName: rowModel.projectName
                    projectColor: rowModel.projectColor
                    taskName: rowModel.taskName
                }
                Item { Layout.fillWidth: true }
            }

            ChangeLine {
                model: rowModel.changeLine
                Layout.fillWidth: true
            }

            ColumnLayout {
                objectName: "notes"
                spacing: 6
                Layout.fillWidth: true

                Repeater {
                    model: rowModel.notes
                    delegate: Label {
                        required property string modelData
                        objectName: "note"
                        text: modelData
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.captionSize
                        font.family: Brand.evenDigitsFamily
                        color: Brand.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }

                // The agents' activity behind a split.
                EvidenceStrip {
                    objectName: "evidence"
                    visible: rowModel.showsEvidence
                    suggestion: rowModel.suggestion
                    catalog: root.tracker
                    time: rowModel.time
                    showsTimes: false
                    Layout.fillWidth: true
                    Layout.maximumWidth: 360
                }

                Label {
                    objectName: "weakHint"
                    visible: text.length > 0
                    text: rowModel.weakHint
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }

                Repeater {
                    objectName: "questions"
                    model: rowModel.repositoryQuestions
                    delegate: BrandLinkButton {
                        id: question
                        required property string modelData
                        required property int index
                        objectName: "question" + index
                        text: modelData
                        font.pixelSize: Brand.captionSize
                        ToolTip.visible: hovered
                        ToolTip.text: "It is remembered for your account, on the web too."
                        leftPadding: 16
                        onClicked: rowModel.startLinking(index)

                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "link"
                            size: 11
                            color: Brand.brandText
                        }

                        Popup {
                            id: popover
                            objectName: "popover" + question.index
                            readonly property bool shown: rowModel.linking === question.index
                            x: (question.width - width) / 2
                            y: -height - 4
                            width: 340
                            height: 388
                            padding: 0
                            bottomPadding: 8
                            onShownChanged: shown ? open() : close()
                            Component.onCompleted: {
                                // Named as the question that opens it.
                                popover.contentItem.parent.Accessible.name = Qt.binding(() => question.text)
                                if (shown) open()
                            }
                            onClosed: if (rowModel.linking === question.index) rowModel.stopLinking()

                            background: Item {
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.bottomMargin: 8
                                    radius: 8
                                    color: palette.window
                                    border.color: Brand.separator
                                }
                                // The arrow on the bottom edge, towards the button.
                                Rectangle {
                                    width: 12
                                    height: 12
                                    rotation: 45
                                    x: (parent.width - width) / 2
                                    y: parent.height - 8 - height / 2 - 1
                                    color: palette.window
                                    border.color: Brand.separator
                                    z: -1
                                }
                            }

                            contentItem: ProjectPicker {
                                tracker: root.tracker
                                projectId: null
                                taskId: null
                                choosingAnew: true
                                offersSplit: false
                                offersIgnore: true
                                placeholder: rowModel.pickerPlaceholders[question.index] || ""
                                onChange: (projectId, taskId) => rowModel.chooseProject(projectId, taskId)
                                onIgnore: rowModel.ignoreRepository()
                                onDismissRequested: popover.close()
                            }
                        }
                    }
                }

                RowLayout {
                    objectName: "blocker"
                    visible: rowModel.blockerNote.length > 0
                    spacing: 4
                    Layout.fillWidth: true
                    SymbolIcon {
                        name: "pencil"
                        size: 11
                        color: Brand.secondary
                        Layout.alignment: Qt.AlignTop
                    }
                    Label {
                        objectName: "blockerNote"
                        text: rowModel.blockerNote
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.captionSize
                        color: Brand.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }

        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }

        // Times and buttons.
        ColumnLayout {
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            spacing: 8

            Row {
                objectName: "times"
                Layout.alignment: Qt.AlignRight
                spacing: 10
                Label {
                    objectName: "range"
                    text: rowModel.timesText
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.bodySize
                    font.family: Brand.evenDigitsFamily
                    color: Brand.secondary
                }
                Label {
                    objectName: "duration"
                    text: rowModel.durationText
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.bodySize
                    font.family: Brand.evenDigitsFamily
                    font.weight: Font.DemiBold
                    color: Brand.primary
                }
            }

            Row {
                objectName: "buttons"
                Layout.alignment: Qt.AlignRight
                spacing: 6
                Repeater {
                    model: rowModel.buttons
                    delegate: Loader {
                        id: slot
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: modelData.style === "brand" ? brandButton
                                         : modelData.style === "borderless" ? plainButton : defaultButton

                        Component {
                            id: brandButton
                            BrandButton {
                                objectName: "button:" + slot.modelData.action
                                controlSize: "small"
                                font.pixelSize: Brand.calloutSize
                                text: slot.modelData.title
                                enabled: slot.modelData.enabled
                                ToolTip.visible: hovered
                                ToolTip.text: slot.modelData.help
                                onClicked: rowModel.press(slot.modelData.action)
                            }
                        }
                        Component {
                            id: defaultButton
                            Button {
                                objectName: "button:" + slot.modelData.action
                                font.pixelSize: Brand.calloutSize
                                padding: 4
                                leftPadding: 10
                                rightPadding: 10
                                text: slot.modelData.title
                                enabled: slot.modelData.enabled
                                ToolTip.visible: hovered
                                ToolTip.text: slot.modelData.help
                                onClicked: rowModel.press(slot.modelData.action)
                            }
                        }
                        Component {
                            id: plainButton
                            Button {
                                objectName: "button:" + slot.modelData.action
                                flat: true
                                font.pixelSize: Brand.calloutSize
                                padding: 4
                                text: slot.modelData.title
                                enabled: slot.modelData.enabled
                                palette.buttonText: Brand.secondary
                                ToolTip.visible: hovered
                                ToolTip.text: slot.modelData.help
                                onClicked: rowModel.press(slot.modelData.action)
                            }
                        }
                    }
                }
            }
        }
    }
}
