import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel
import Quorvel.Style as QuorvelStyle

// The calendar grid: the day headers, a divider, and the scrolling 24-hour
// grid with its gutter, day columns, blocks, overlays, drag outline, split
// hint, clock and activity lanes. Everything it shows comes from `grid`
// (a CalendarGrid); pointer events go back to it in grid coordinates.
//
// Object names, for tests that drive it:
//   "CalendarGrid"            this view
//   "calendarScroll"          the vertical Flickable (contentY 0 is midnight)
//   "calendarGridArea"        the pointer surface; its coordinates are the grid's
//                             (x 0 is the gutter's left edge, y 0 is midnight,
//                             48 per hour, day i from 56 + i × columnWidth)
//   "dayColumn-yyyy-mm-dd"    a day's column inside the grid area
//   "dayHeader-yyyy-mm-dd"    a day's header
//   "calendarBlock-<entry id>|yyyy-mm-dd"  an entry's block on a day
//   "proposalPiece-<proposal id>|yyyy-mm-dd", "untrackedPiece-yyyy-mm-dd|<minute>"
//   "dragBlock", "dragOutline", "SplitPreviewHint", "ActivityColumn"
Item {
    id: root

    required property CalendarGrid grid

    objectName: "CalendarGrid"

    Binding {
        target: root.grid
        property: "width"
        value: scroll.width
    }

    Connections {
        target: root.grid
        function onScrollRequested(anchor) {
            scroll.contentY = Math.max(0, Math.min(anchor * 24, scroll.contentHeight - scroll.height));
        }
    }

    // The summary of the block at a grid point whose title does not show
    // whole (a short entry, a narrow lane): its title, project and times.
    // The frontmost block counts; "" over the others and free time.
    function blockHelpAt(x, y) {
        const children = area.children
        for (let i = children.length - 1; i >= 0; --i) {
            const b = children[i]
            if (!b.visible || !b.objectName.startsWith("calendarBlock-")) continue
            if (x < b.x || x >= b.x + b.width || y < b.y || y >= b.y + b.height) continue
            return b.titleShows ? "" : b.block.accessibilityLabel
        }
        return ""
    }

    // The shown block before or after `from` (by day, then time) takes the keys.
    function focusNextBlock(from, forward) {
        const blocks = []
        const children = from.parent.children
        for (let i = 0; i < children.length; ++i)
            if (children[i].visible && children[i].objectName.startsWith("calendarBlock-")) blocks.push(children[i])
        blocks.sort((a, b) => a.x !== b.x ? a.x - b.x : a.y - b.y)
        const next = blocks[blocks.indexOf(from) + (forward ? 1 : -1)]
        if (next) next.forceActiveFocus(Qt.TabFocusReason)
    }
    // Scrolls the grid so that the block shows, its top first.
    function scrollToShow(block) {
        if (block.y < scroll.contentY || block.y + Math.min(block.height, scroll.height) > scroll.contentY + scroll.height)
            scroll.contentY = Math.max(0, Math.min(block.y - 24, scroll.contentHeight - scroll.height))
    }

    Column {
        anchors.fill: parent
        spacing: 0

        // The header row, lined up with the columns below.
        Row {
            id: headerRow
            width: parent.width
            spacing: 0
            Item {
                width: 56
                height: 1
            }
            Repeater {
                model: root.grid.headers
                CalendarDayHeader {
                    objectName: "dayHeader-" + day
                    width: root.grid.columnWidth
                }
            }
            Row {
                visible: root.grid.showsActivityColumn
                topPadding: 6
                spacing: 0
                Repeater {
                    model: root.grid.laneLabels
                    Label {
                        required property var modelData
                        objectName: "laneLabel-" + modelData.text
                        width: modelData.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.captionSize
                        // The name whole in its lane's width: a wider face
                        // than the Mac's shrinks a little instead of cutting.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        color: Brand.secondary
                        elide: Text.ElideRight
                        ToolTip.visible: modelData.help !== "" && laneHover.hovered
                        ToolTip.text: modelData.help
                        HoverHandler {
                            id: laneHover
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Brand.separator
        }

        Flickable {
            id: scroll
            objectName: "calendarScroll"
            width: parent.width
            height: parent.height - headerRow.height - 1
            clip: true
            contentWidth: width
            contentHeight: 1152
            boundsBehavior: Flickable.StopAtBounds
            interactive: false
            ScrollBar.vertical: ScrollBar {
                objectName: "calendarScrollBar"
                policy: ScrollBar.AsNeeded
            }

            WheelHandler {
                onWheel: event => {
                    scroll.contentY = Math.max(0, Math.min(scroll.contentY - event.angleDelta.y / 2,
                                                           scroll.contentHeight - scroll.height));
                }
            }

            Row {
                spacing: 0

                Item {
                    id: area
                    objectName: "calendarGridArea"
                    width: root.grid.gridWidth
                    height: 1152

                    CalendarBackground {
                        width: parent.width
                        height: parent.height
                        shades: root.grid.shades
                        columnWidth: root.grid.columnWidth
                        viewTop: scroll.contentY
                        viewHeight: scroll.height
                    }

                    // By count, so a new week renames its columns rather than making new ones.
                    Repeater {
                        model: root.grid.dayNames.length
                        Item {
                            required property int index
                            objectName: "dayColumn-" + root.grid.dayNames[index]
                            x: 56 + index * root.grid.columnWidth
                            width: root.grid.columnWidth
                            height: 1152
                        }
                    }

                    // A row is a slot that keeps its block model: a new week
                    // changes what the blocks show rather than making new
                    // ones. A spare slot (no segment) is hidden.
                    Repeater {
                        model: root.grid.blocks
                        CalendarBlock {
                            id: keyedBlock
                            objectName: block.segmentId !== "" ? "calendarBlock-" + block.segmentId : ""
                            visible: block.segmentId !== ""
                            // The keys as in the entry list: Tab reaches each
                            // block, the arrows go to the one before or after
                            // it (by day, then time), Return opens the editor.
                            activeFocusOnTab: visible
                            Keys.onReturnPressed: block.open()
                            Keys.onEnterPressed: block.open()
                            Keys.onUpPressed: root.focusNextBlock(keyedBlock, false)
                            Keys.onLeftPressed: root.focusNextBlock(keyedBlock, false)
                            Keys.onDownPressed: root.focusNextBlock(keyedBlock, true)
                            Keys.onRightPressed: root.focusNextBlock(keyedBlock, true)
                            onActiveFocusChanged: if (activeFocus) root.scrollToShow(keyedBlock)
                            // Made only while the block has the keys.
                            // Made only while the block has the keys, a
                            // point outside its edge.
                            Loader {
                                x: -1
                                y: -1
                                width: parent.width + 2
                                height: parent.height + 2
                                z: 100
                                active: keyedBlock.activeFocus
                                sourceComponent: QuorvelStyle.FocusFrame {
                                    shown: true
                                }
                            }
                        }
                    }

                    Repeater {
                        model: root.grid.untracked
                        UntrackedOverlay {
                            id: untrackedPiece
                            onAdd: root.grid.addUntracked(pieceId)
                            onActiveFocusChanged: if (activeFocus) root.scrollToShow(untrackedPiece)
                        }
                    }

                    Repeater {
                        model: root.grid.proposals
                        ProposalOverlay {
                            id: proposalPiece
                            onReview: root.grid.reviewProposals()
                            onActiveFocusChanged: if (activeFocus) root.scrollToShow(proposalPiece)
                        }
                    }

                    CalendarBlock {
                        objectName: "dragBlock"
                        visible: root.grid.showsDragBlock
                        block: root.grid.dragBlock
                    }

                    // The new entry's outline: the accent, dashed 4 on and 3 off.
                    Item {
                        objectName: "dragOutline"
                        visible: root.grid.showsOutline
                        x: root.grid.outline.x
                        y: root.grid.outline.y
                        width: root.grid.outline.width
                        height: root.grid.outline.height
                        Rectangle {
                            anchors.fill: parent
                            radius: 5
                            color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.1)
                        }
                        // Made only while shown: a shape never drawn keeps its
                        // software image when it goes.
                        Loader {
                            anchors.fill: parent
                            active: root.grid.showsOutline
                            sourceComponent: DashedOutline {
                                strokeColor: Brand.marigold
                                strokeWidth: 1.5
                                radius: 5
                                dashPattern: [4 / 1.5, 3 / 1.5]
                            }
                        }
                    }

                    SplitPreviewHint {
                        id: hint
                        readonly property rect frame: root.grid.hintFrame
                        visible: root.grid.showsHint
                        opacity: visible ? 1 : 0
                        text: root.grid.hintText
                        weak: root.grid.hintWeak
                        width: Math.min(implicitWidth, frame.width)
                        x: root.grid.hintTrailing ? frame.x + frame.width - width : frame.x
                        y: frame.y
                        Accessible.ignored: true
                        Behavior on opacity {
                            NumberAnimation {
                                duration: 120
                            }
                        }
                    }

                    CalendarClock {
                        width: parent.width
                        height: parent.height
                        days: root.grid.dayNames
                        time: root.grid.time
                        columnWidth: root.grid.columnWidth
                    }

                    // The week's activity lanes, at each column's right edge.
                    Repeater {
                        model: root.grid.activityLanes
                        ActivityLane {
                            required property var modelData
                            objectName: "weekLane-" + modelData.index
                            x: modelData.x
                            width: 5
                            height: 1152
                            day: modelData.day
                            time: root.grid.time
                            interactive: false
                        }
                    }

                    // The one pointer surface: presses, drags, hover and the
                    // untracked pieces' menu.
                    MouseArea {
                        id: pointer
                        objectName: "calendarPointer"
                        property point start
                        property string help: ""
                        function hover(x, y) {
                            root.grid.hoverAt(x, y);
                            help = root.grid.helpAt(x, y) || root.blockHelpAt(x, y);
                        }
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        cursorShape: root.grid.cursorShape
                        onPressed: mouse => {
                            if (mouse.button === Qt.RightButton) {
                                const id = root.grid.untrackedAt(mouse.x, mouse.y);
                                if (id !== "") {
                                    untrackedMenu.pieceId = id;
                                    untrackedMenu.popup();
                                }
                                return;
                            }
                            start = Qt.point(mouse.x, mouse.y);
                            root.grid.pointerChanged(start.x, start.y, mouse.x, mouse.y);
                        }
                        onPositionChanged: mouse => {
                            if (pressedButtons & Qt.LeftButton)
                                root.grid.pointerChanged(start.x, start.y, mouse.x, mouse.y);
                            else
                                hover(mouse.x, mouse.y);
                        }
                        onReleased: mouse => {
                            if (mouse.button === Qt.LeftButton)
                                root.grid.pointerEnded(start.x, start.y, mouse.x, mouse.y);
                        }
                        // A pointer may come in right onto a ✦: the entry
                        // is a hover point of its own, not only the moves.
                        onEntered: hover(mouseX, mouseY)
                        onExited: {
                            root.grid.hoverEnded();
                            help = "";
                        }
                        // By the pointer: the grid is taller than its view, so
                        // a tip placed over the whole area would stand out of sight.
                        ToolTip {
                            id: pointerTip
                            objectName: "calendarTip"
                            x: pointer.mouseX + 12
                            y: pointer.mouseY + 18
                            visible: pointer.containsMouse && !pointer.pressed && pointer.help !== ""
                            text: pointer.help
                            delay: 600
                        }
                    }

                    Menu {
                        id: untrackedMenu
                        property string pieceId: ""
                        MenuItem {
                            text: qsTr("Add Entry\u2026")
                            onTriggered: root.grid.addUntracked(untrackedMenu.pieceId)
                        }
                        MenuItem {
                            text: qsTr("Dismiss")
                            onTriggered: root.grid.dismissUntracked(untrackedMenu.pieceId)
                        }
                    }
                }

                ActivityColumn {
                    visible: root.grid.showsActivityColumn
                    width: visible ? root.grid.activityColumnWidth : 0
                    day: root.grid.activityColumnDay
                    sources: root.grid.sourceNames
                    time: root.grid.time
                    hourHeight: 48
                }
            }
        }
    }

    Component.onCompleted: root.grid.scrollToFirst()
}
