import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// What taking a review item would change, in one wrapping line: the mark,
// what is tracked now (struck through), an arrow, and the entries it would
// leave. Read out as one sentence. Everything comes from ChangeLineModel.
Rectangle {
    id: root

    required property ChangeLineModel model

    objectName: "ChangeLine"
    implicitWidth: flow.implicitWidth + 16
    implicitHeight: flow.implicitHeight + 10
    radius: 6
    color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.05)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.model.sentence

    component Dot: Rectangle {
        width: 7
        height: 7
        radius: 3.5
    }
    component Part: Text {
        font.pixelSize: Brand.calloutSize
        textFormat: Text.PlainText
        color: Brand.secondary
        Accessible.ignored: true
    }

    FlowLayout {
        id: flow
        objectName: "flow"
        x: 8
        y: 5
        width: root.width > 0 ? root.width - 16 : undefined
        spacing: 6
        lineSpacing: 4

        SymbolIcon {
            objectName: "mark"
            name: "sparkles"
            size: 12
            color: root.model.mark === "secondary" ? Brand.secondary : Brand.brandText
        }

        Part {
            objectName: "nothingTracked"
            visible: !root.model.hasEntry
            text: "Nothing tracked"
        }

        Row {
            objectName: "before"
            visible: root.model.hasEntry
            spacing: 4
            SplitDots {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.model.marker === "dots"
                parts: root.model.markerDots
                size: 7
            }
            Dot {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.model.marker === "dot"
                color: root.model.markerColor
            }
            Part {
                objectName: "entryName"
                text: root.model.entryName
                font.strikeout: true
            }
            Part {
                objectName: "entryDuration"
                text: root.model.entryDuration
                font.strikeout: true
            }
        }

        SymbolIcon {
            objectName: "arrow"
            name: "arrow.right"
            size: 12
            color: Brand.secondary
        }

        Part {
            objectName: "leadIn"
            visible: text.length > 0
            text: root.model.leadIn
        }

        Repeater {
            model: root.model.results
            delegate: Row {
                id: result
                required property var modelData
                required property int index
                spacing: 6

                // Single mode: each piece with its dot, name and time.
                Row {
                    visible: root.model.mode === "single"
                    spacing: 6
                    Repeater {
                        model: result.modelData.pieces
                        delegate: Row {
                            id: piece
                            required property var modelData
                            required property int index
                            spacing: 4
                            Part {
                                visible: piece.index > 0
                                text: "\u00B7"
                            }
                            Dot {
                                anchors.verticalCenter: parent.verticalCenter
                                color: piece.modelData.color
                            }
                            Text {
                                text: piece.modelData.name
                                font.pixelSize: Brand.calloutSize
                                font.weight: Font.Medium
                                textFormat: Text.PlainText
                                color: Brand.primary
                            }
                            Part {
                                text: piece.modelData.duration
                            }
                        }
                    }
                }

                // Multiple mode: the dots, the names and the range.
                Row {
                    visible: root.model.mode === "multiple"
                    spacing: 4
                    Repeater {
                        model: result.modelData.colors
                        delegate: Dot {
                            required property var modelData
                            anchors.verticalCenter: parent.verticalCenter
                            color: modelData
                        }
                    }
                    Text {
                        text: result.modelData.names
                        font.pixelSize: Brand.calloutSize
                        font.weight: Font.Medium
                        textFormat: Text.PlainText
                        color: Brand.primary
                    }
                    Part {
                        text: result.modelData.times
                    }
                }

                Part {
                    visible: result.index < root.model.results.length - 1
                    text: "\u00B7"
                }
            }
        }
    }
}
