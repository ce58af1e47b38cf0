import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The card of one waiting proposal: an accent bar in the project's colour,
// the entry as it will stand (a "Change" badge for a change, the title or
// the parts, the project line, what changes, the agent's reason and the
// server's issues), its times, and "Add"/"Apply", "Edit…" and discard.
// `row` comes from the review's model; a click only reports.
Rectangle {
    id: root
    objectName: "ProposalRow"

    required property var row
    // The tracker or its catalog: names and colours of a split's projects.
    property var catalog: null
    signal accepted()
    signal edited()
    signal discarded()

    readonly property color accent: row.accentColor.length > 0 ? Brand.fromHex(row.accentColor) : Brand.secondary

    implicitHeight: content.implicitHeight + 24
    radius: 10
    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.03)
    border.width: 1
    border.color: row.blocked ? Qt.rgba(Brand.red.r, Brand.red.g, Brand.red.b, 0.4)
                              : Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.14)
    Accessible.role: Accessible.Grouping
    Accessible.name: row.title

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            objectName: "accentBar"
            Layout.preferredWidth: 4
            Layout.fillHeight: true
            radius: 2
            color: root.accent
        }

        ColumnLayout {
            objectName: "mainColumn"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 5

            RowLayout {
                spacing: 6
                visible: root.row.isChange || root.row.showsTitle
                Layout.fillWidth: true
                Label {
                    objectName: "changeBadge"
                    visible: root.row.isChange
                    text: qsTr("Change")
                    font.pixelSize: Brand.captionSize
                    font.weight: Font.DemiBold
                    color: Brand.brandText
                    leftPadding: 6
                    rightPadding: 6
                    topPadding: 1
                    bottomPadding: 1
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.22)
                    }
                }
                Label {
                    objectName: "rowTitle"
                    visible: root.row.showsTitle
                    Layout.fillWidth: true
                    text: root.row.title
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.bodySize
                    font.weight: root.row.titleIsEmpty ? Font.Normal : Font.Medium
                    color: root.row.titleIsEmpty ? Brand.secondary : Brand.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            // The project line.
            ColumnLayout {
                objectName: "partLines"
                visible: root.row.projectLine === "parts"
                spacing: 3
                Repeater {
                    model: root.row.parts
                    RowLayout {
                        required property var modelData
                        spacing: 6
                        ProjectDot {
                            color: modelData.color.length > 0 ? modelData.color : "#8E8E93"
                            size: 7
                            Layout.alignment: Qt.AlignVCenter
                        }
                        Label {
                            text: modelData.projectName
                            font.pixelSize: Brand.calloutSize
                            font.weight: Font.Medium
                            color: Brand.primary
                        }
                        Label {
                            text: modelData.percentText
                            font.pixelSize: Brand.calloutSize
                            color: Brand.secondary
                        }
                        Label {
                            text: modelData.description
                            textFormat: Text.PlainText
                            font.pixelSize: Brand.calloutSize
                            color: modelData.describes ? Brand.primary : Brand.secondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.fillWidth: true
                        }
                    }
                }
            }
            SplitLabel {
                objectName: "splitLine"
                visible: root.row.projectLine === "split"
                catalog: root.catalog
                parts: root.row.splitParts || []
                font.pixelSize: Brand.calloutSize
                Layout.fillWidth: true
            }
            ProjectLabel {
                objectName: "projectLine"
                visible: root.row.projectLine === "project"
                Layout.fillWidth: true
                projectName: root.row.projectName
                projectColor: root.row.projectColor
                taskName: root.row.taskName
                clientName: root.row.clientName
            }
            Label {
                objectName: "noProject"
                visible: root.row.projectLine === "none"
                text: qsTr("No project")
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
            }

            // What changes.
            ColumnLayout {
                objectName: "changeLines"
                visible: root.row.changes.length > 0
                spacing: 2
                Layout.fillWidth: true
                Repeater {
                    model: root.row.changes
                    RowLayout {
                        required property var modelData
                        spacing: 6
                        Layout.fillWidth: true
                        Label {
                            text: modelData.label
                            font.pixelSize: Brand.captionSize
                            color: Brand.secondary
                            Layout.preferredWidth: 72
                            Layout.alignment: Qt.AlignTop
                        }
                        Label {
                            objectName: "changeValue"
                            text: modelData.value
                            textFormat: Text.PlainText
                            font.pixelSize: Brand.captionSize
                            color: Brand.primary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            RowLayout {
                objectName: "reason"
                visible: root.row.reason.length > 0
                spacing: 5
                Layout.fillWidth: true
                SymbolIcon {
                    name: "text.quote"
                    size: 11
                    color: Brand.secondary
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                }
                Label {
                    text: root.row.reason
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }

            Repeater {
                model: root.row.issues
                RowLayout {
                    required property var modelData
                    spacing: 5
                    Layout.fillWidth: true
                    readonly property color tint: modelData.blocking ? Brand.red : Brand.orange
                    SymbolIcon {
                        name: modelData.blocking ? "exclamationmark.octagon.fill" : "exclamationmark.triangle.fill"
                        size: 11
                        color: parent.tint
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                    }
                    Label {
                        objectName: "issueText"
                        text: modelData.message
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.captionSize
                        color: parent.tint
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "timeColumn"
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 8
            spacing: 3
            Label {
                objectName: "rangeText"
                Layout.alignment: Qt.AlignRight
                text: root.row.rangeText
                font.pixelSize: Brand.bodySize
                color: Brand.secondary
            }
            Label {
                objectName: "durationText"
                Layout.alignment: Qt.AlignRight
                text: root.row.durationText
                font.pixelSize: Brand.bodySize
                font.weight: Font.DemiBold
                color: Brand.primary
            }
        }

        ColumnLayout {
            objectName: "actionColumn"
            Layout.alignment: Qt.AlignTop
            spacing: 6
            BrandButton {
                objectName: "takeButton"
                Layout.alignment: Qt.AlignRight
                controlSize: "small"
                text: root.row.takeTitle
                enabled: root.row.takeEnabled
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: root.row.takeHelp
                onClicked: root.accepted()
            }
            RowLayout {
                spacing: 4
                Layout.alignment: Qt.AlignRight
                Button {
                    id: editButton
                    objectName: "editButton"
                    flat: true
                    text: qsTr("Edit…")
                    enabled: root.row.editEnabled
                    padding: 2
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    contentItem: Label {
                        text: editButton.text
                        font.pixelSize: Brand.calloutSize
                        color: editButton.enabled ? Brand.primary : Brand.secondary
                        opacity: editButton.enabled ? 1 : 0.6
                    }
                    onClicked: root.edited()
                }
                Button {
                    id: discardButton
                    objectName: "discardButton"
                    flat: true
                    padding: 4
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    enabled: root.row.discardEnabled
                    hoverEnabled: true
                    Accessible.name: qsTr("Discard")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Discard")
                    contentItem: SymbolIcon {
                        name: "xmark"
                        size: 12
                        color: Brand.secondary
                        opacity: discardButton.enabled ? 1 : 0.5
                    }
                    onClicked: root.discarded()
                }
            }
        }
    }
}
