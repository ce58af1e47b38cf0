import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// One entry (or its part on one day) in the calendar grid, placed at its
// frame: tinted in the project's colour, with its title, project and
// times as the height allows, the running dot, the lock, split dots or the
// split thread, the suggestion badge and, while the grid previews it, the
// split preview. It handles no pointer input (the grid does, and shows a
// block's summary as a tooltip when its title does not show whole); for
// accessibility it is one button whose default action opens the editor.
Item {
    id: root

    required property CalendarBlockModel block

    // Whether the title shows whole: not cut short, its line inside the
    // block. The grid's tooltip gives the others their words.
    readonly property bool titleShows: !title.truncated && content.y + titleRow.height <= height + 0.5

    objectName: "CalendarBlock"
    x: block.x
    y: block.y
    width: block.width
    height: block.height

    Binding {
        target: root.block
        property: "app"
        value: ScreenEnvironment.app
    }
    Binding {
        target: root.block
        property: "dark"
        value: Brand.dark
    }
    Binding {
        target: root.block
        property: "secondaryColor"
        value: Brand.secondary
    }

    Accessible.role: Accessible.Button
    Accessible.name: block.accessibilityLabel
    Accessible.onPressAction: root.block.open()

    // Made only while dragging: a week's blocks move at every step.
    Loader {
        anchors.fill: parent
        active: root.block.dragging
        sourceComponent: PanelShadow {
            cornerRadius: 5
            blur: 6
            offsetY: 1
            strength: 0.2
        }
    }

    // The fill.
    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        radius: 5
        color: root.block.fillColor
        // Opaque under the tint while dragging, so the shadow does not show through.
        Loader {
            anchors.fill: parent
            z: -1
            active: root.block.dragging
            sourceComponent: Rectangle {
                radius: 5
                color: palette.window
            }
        }
    }

    // The preview's two layers are made only while the grid previews the
    // block or the preview fades out: a hidden canvas is still painted when
    // its block first shows, and a week has a hundred blocks.
    property real previewOpacity: root.block.showsPreview ? 1 : 0
    Behavior on previewOpacity { NumberAnimation { duration: 150 } }

    Loader {
        anchors.fill: parent
        active: root.previewOpacity > 0
        sourceComponent: SplitPreview {
            objectName: "previewBands"
            block: root.block
            labels: false
            opacity: root.previewOpacity
        }
    }

    // Behind the text while previewing: the window background, so the text reads over the bands.
    Loader {
        active: root.block.showsPreview
        x: content.x - 2
        y: content.y - 2
        width: Math.min(content.implicitWidth, root.width - 12) + 4
        height: content.implicitHeight + 4
        sourceComponent: Rectangle {
            radius: 3
            color: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.85)
        }
    }

    // The title row, then the project line and the times as the height
    // allows, clipped to the block: the bottom inset keeps the lines below
    // the title off the edge, while the title of a low block may reach into
    // it. Placed by hand rather than by layouts: every block of a week is
    // placed again at each step. What only some blocks show (the running
    // dot, the lock, the split's dots and thread, the lines below the
    // title, the badge, what dragging and previewing add) is made only
    // while shown: the grid keeps a block
    // for each entry of a busy week and more, and most show a title alone.
    Item {
        id: content
        x: 6
        y: root.block.topInset
        width: Math.max(0, root.width - 12)
        height: Math.max(0, root.height - root.block.topInset)
        implicitWidth: Math.max(titleRow.implicitWidth, projectLine.visible ? projectLine.implicitWidth : 0,
                                timeText.visible ? timeText.implicitWidth : 0)
        implicitHeight: column.height
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 1

            // The running dot, the lock, the title taking the room left, the split dots.
            Item {
                id: titleRow
                readonly property real lead: (runningDot.visible ? runningDot.width + 3 : 0)
                                             + (lock.visible ? lock.width + 3 : 0)
                readonly property real trail: splitDots.visible ? splitDots.width + 2 + 3 : 0
                width: parent.width
                height: Math.max(title.implicitHeight, runningDot.visible ? runningDot.height : 0,
                                 lock.visible ? lock.height : 0, splitDots.visible ? splitDots.height : 0)
                implicitWidth: lead + title.implicitWidth + trail

                Loader {
                    id: runningDot
                    active: root.block.running
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5
                    height: 5
                    sourceComponent: Rectangle {
                        objectName: "runningDot"
                        radius: 2.5
                        color: Brand.marigold
                    }
                }
                Loader {
                    id: lock
                    active: root.block.locked
                    visible: active
                    x: runningDot.visible ? runningDot.width + 3 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    sourceComponent: SymbolIcon {
                        objectName: "lock"
                        name: "lock.fill"
                        size: 8
                        color: Brand.secondary
                    }
                }
                Label {
                    id: title
                    objectName: "title"
                    // The block is one element: its texts are in its name.
                    Accessible.ignored: true
                    x: titleRow.lead
                    width: Math.max(0, titleRow.width - titleRow.lead - titleRow.trail)
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.block.title
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.captionSize
                    font.weight: Font.Medium
                    color: root.block.untitled ? Brand.secondary : Brand.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Loader {
                    id: splitDots
                    active: root.block.showsDots
                    visible: active
                    x: title.x + title.width + 3 + 2
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: SplitDots {
                        objectName: "splitDots"
                        parts: root.block.partColors
                        size: 7
                    }
                }
            }
            Loader {
                id: projectLine
                // A line too low to show is not made.
                active: root.block.showsProjectLine
                visible: active
                width: parent.width
                sourceComponent: Label {
                    objectName: "projectLine"
                    // The block is one element: its texts are in its name.
                    Accessible.ignored: true
                    text: root.block.projectLineStyled
                    textFormat: Text.StyledText
                    font.pixelSize: Brand.captionSize
                    // The names in medium weight (styled text has no weight but
                    // bold, so the whole line takes it), digits of one width.
                    font.weight: Font.Medium
                    font.family: Brand.evenDigitsFamily
                    color: Brand.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Loader {
                id: timeText
                active: root.block.showsTime
                visible: active
                width: parent.width
                sourceComponent: Label {
                    objectName: "timeText"
                    // The block is one element: its texts are in its name.
                    Accessible.ignored: true
                    text: root.block.timeText
                    textFormat: Text.PlainText
                    font.family: "DejaVu Sans"
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }

    // The border.
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: "transparent"
        border.width: 1
        border.color: root.block.borderColor
    }

    Loader {
        active: root.block.tall
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.bottomMargin: 5
        height: 3
        sourceComponent: SplitThread {
            objectName: "splitThread"
            parts: root.block.threadParts
        }
    }

    Loader {
        anchors.fill: parent
        active: root.previewOpacity > 0
        sourceComponent: SplitPreview {
            objectName: "previewLabels"
            block: root.block
            labels: true
            opacity: root.previewOpacity
        }
    }

    Loader {
        active: root.block.showsBadge
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.rightMargin: root.block.sparkInset
        sourceComponent: Rectangle {
            objectName: "badge"
            width: spark.width + 6
            height: spark.height + 6
            radius: 4
            color: root.block.previewing ? Brand.marigold : "transparent"
            SymbolIcon {
                id: spark
                anchors.centerIn: parent
                name: "sparkles"
                size: 9
                color: root.block.previewing ? Brand.brandInk : Brand.brandText
            }
        }
    }

    // The drag border.
    Loader {
        anchors.fill: parent
        active: root.block.dragging
        sourceComponent: Rectangle {
            objectName: "dragBorder"
            radius: 5
            color: "transparent"
            border.width: 2
            border.color: Brand.marigold
        }
    }
}
