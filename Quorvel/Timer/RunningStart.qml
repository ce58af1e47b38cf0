import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The editor of the running timer's start, 310 wide with 14 around: the
// clock field with "Save", what the typed start means (ticking every
// second), at most one warning, the quick starts and a hint. Return in the
// field saves whatever the button's state; the model says when it is done.
Pane {
    id: root

    required property RunningStartModel model

    padding: 14
    implicitWidth: 310 + 2 * padding
    background: Rectangle { color: palette.window }

    // A quick start: a small bordered button that leaves the focus in the
    // clock field.
    component QuickStart: Button {
        focusPolicy: Qt.NoFocus
        font.pixelSize: Brand.calloutSize
        topPadding: 3
        bottomPadding: 3
        leftPadding: 8
        rightPadding: 8
    }

    ColumnLayout {
        width: 310
        spacing: 10

        Label {
            text: "Started at"
            font.pixelSize: Brand.calloutSize
            font.weight: Font.Medium
        }

        RowLayout {
            Layout.fillWidth: true

            ClockField {
                id: field
                objectName: "clockField"
                Layout.fillWidth: true
                model: root.model.clockField
                horizontalAlignment: TextInput.AlignLeft
                Accessible.name: "Started at"
                Binding on isFocused { value: root.model.focused }
                onIsFocusedChanged: root.model.focused = isFocused
            }

            Button {
                objectName: "save"
                text: root.model.saveTitle
                enabled: root.model.saveEnabled
                focusPolicy: Qt.NoFocus
                palette.buttonText: root.model.confirmingLong ? Brand.red : root.palette.buttonText
                font.weight: root.model.confirmingLong ? Font.DemiBold : Font.Normal
                onClicked: root.model.save()
            }
        }

        ColumnLayout {
            objectName: "messages"
            Layout.fillWidth: true
            spacing: 6
            visible: root.model.hasError || root.model.hasSummary

            Label {
                objectName: "error"
                visible: root.model.hasError
                Layout.fillWidth: true
                text: root.model.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Brand.calloutSize
                color: Brand.red
            }

            Row {
                objectName: "summary"
                visible: root.model.hasSummary
                Label {
                    text: root.model.summaryLead
                    font.pixelSize: Brand.calloutSize
                    color: Brand.secondary
                }
                Label {
                    text: root.model.elapsedText
                    font.pixelSize: Brand.calloutSize
                    font.weight: root.model.isLong ? Font.DemiBold : Font.Normal
                    color: Brand.secondary
                }
            }

            Label {
                objectName: "lock"
                visible: root.model.warningKind === "lock"
                Layout.fillWidth: true
                text: root.model.warningText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Brand.calloutSize
                color: Brand.red
            }

            RowLayout {
                objectName: "warning"
                visible: root.model.warningKind === "long" || root.model.warningKind === "overlap"
                Layout.fillWidth: true
                spacing: 5

                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    name: "exclamationmark.triangle"
                    color: Brand.orange
                    size: 13
                }
                Label {
                    Layout.fillWidth: true
                    text: root.model.warningText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Brand.calloutSize
                    color: Brand.orange
                }
            }
        }

        FlowLayout {
            objectName: "quickStarts"
            Layout.fillWidth: true
            Layout.preferredWidth: 310
            spacing: 6
            lineSpacing: 6

            QuickStart {
                objectName: "previousEntry"
                visible: root.model.showsPreviousEntry
                text: root.model.previousEntryTitle
                ToolTip.visible: hovered
                ToolTip.text: root.model.previousEntryHelp
                ToolTip.delay: 600
                onClicked: root.model.usePreviousEntry()
            }
            QuickStart {
                objectName: "ago5"
                text: "5 min ago"
                onClicked: root.model.useMinutesAgo(5)
            }
            QuickStart {
                objectName: "ago15"
                text: "15 min ago"
                onClicked: root.model.useMinutesAgo(15)
            }
            QuickStart {
                objectName: "ago30"
                text: "30 min ago"
                onClicked: root.model.useMinutesAgo(30)
            }
        }

        Label {
            Layout.fillWidth: true
            text: root.model.hint
            wrapMode: Text.Wrap
            font.pixelSize: Brand.captionSize
            color: Brand.secondary
        }
    }
}
