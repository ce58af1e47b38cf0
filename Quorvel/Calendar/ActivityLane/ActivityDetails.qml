import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// What happened in one stretch of agent activity: the heading with its
// range, length and switches, a row per repository with its colour,
// branches and share, and the busiest sessions. Read-only; `input` is the
// bar's ActivityDetails input.
Pane {
    id: root

    property alias input: details.input

    objectName: "ActivityDetails"
    padding: 16
    background: null
    width: 320
    implicitWidth: 320

    ActivityDetailsModel {
        id: details
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 12

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            RowLayout {
                spacing: 4
                SymbolIcon {
                    name: "sparkles"
                    size: 10
                    color: Brand.secondary
                }
                Label {
                    objectName: "heading"
                    text: details.heading
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                }
            }
            Label {
                objectName: "range"
                text: details.rangeText
                textFormat: Text.PlainText
                font.family: "DejaVu Sans"
                font.pixelSize: Brand.bodySize
                font.weight: Font.DemiBold
                color: Brand.primary
            }
            Label {
                objectName: "length"
                text: details.lengthText
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                color: Brand.secondary
            }
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true

            Repeater {
                model: details.repositories
                RowLayout {
                    required property var modelData
                    spacing: 8
                    Layout.fillWidth: true

                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 3
                        implicitWidth: 9
                        implicitHeight: 9
                        radius: 2
                        color: modelData.color
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Label {
                            text: modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: Brand.bodySize
                            font.weight: Font.Medium
                            color: Brand.primary
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            visible: modelData.notRepository
                            text: qsTr("Not a repository")
                            font.pixelSize: Brand.captionSize
                            color: Brand.secondary
                        }
                        RowLayout {
                            visible: !modelData.notRepository && modelData.branches.length > 0
                            spacing: 3
                            Layout.fillWidth: true
                            SymbolIcon {
                                name: "arrow.triangle.branch"
                                size: 9
                                color: Brand.secondary
                            }
                            TextEdit {
                                objectName: "branches"
                                text: modelData.branches
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                font.family: "DejaVu Sans Mono"
                                font.pixelSize: Brand.captionSize
                                color: Brand.secondary
                                wrapMode: TextEdit.NoWrap
                                clip: true
                                Layout.fillWidth: true
                            }
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignTop
                        Layout.leftMargin: 8
                        visible: modelData.duration.length > 0
                        text: modelData.duration
                        font.family: "DejaVu Sans"
                        font.pixelSize: Brand.bodySize
                        color: Brand.secondary
                    }
                }
            }
        }

        Rectangle {
            visible: details.sessions.length > 0
            Layout.fillWidth: true
            implicitHeight: 1
            color: Brand.separator
        }

        ColumnLayout {
            visible: details.sessions.length > 0
            spacing: 8
            Layout.fillWidth: true

            Repeater {
                model: details.sessions
                RowLayout {
                    required property var modelData
                    spacing: 8
                    Layout.fillWidth: true
                    Label {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 42
                        text: modelData.agent
                        font.pixelSize: Brand.captionSize
                        color: Brand.secondary
                    }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Label {
                            text: modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: Brand.bodySize
                            color: Brand.primary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            text: modelData.detail
                            textFormat: Text.PlainText
                            font.pixelSize: Brand.captionSize
                            color: Brand.secondary
                        }
                    }
                }
            }
            Label {
                objectName: "more"
                visible: details.moreText.length > 0
                text: details.moreText
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
            }
        }
    }
}
