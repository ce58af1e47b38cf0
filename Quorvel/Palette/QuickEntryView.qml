import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The quick-entry palette's content, 640 wide on a translucent rounded card:
// the header with the command field, the running card or the split bar, the
// rows, and the footer with the workspace, an error and the key hints.
// Everything it shows and does goes through `viewModel`
// (QuickEntryViewModel); it holds no palette state of its own.
//
// Stable object names for tests that drive the palette:
//   "quickEntryPanel"   the panel window (set by QuickEntryController)
//   "quickEntryView"    this item
//   "quickEntryField"   the command field
//   "quickEntryRows"    the list of rows
//   "quickRow:<row id>" each row, e.g. "quickRow:mention:p1"
//   "quickEntryFooter"  the footer
Item {
    id: root

    required property QuickEntryViewModel viewModel
    readonly property QuickEntry quick: viewModel.quick
    // The selected row is kept in view, the least scroll needed.
    readonly property int selectedIndex: viewModel.selectedIndex

    onSelectedIndexChanged: {
        if (selectedIndex >= 0) list.positionViewAtIndex(selectedIndex, ListView.Contain)
    }

    objectName: "quickEntryView"
    width: 640
    implicitWidth: 640
    implicitHeight: column.implicitHeight
    height: implicitHeight
    Accessible.role: Accessible.Pane
    Accessible.name: "Quorvel quick entry"

    Rectangle {
        objectName: "quickEntryCard"
        anchors.fill: parent
        radius: 16
        // Opaque: without a blur behind it, a see-through card shows the text of
        // the windows behind between its own rows.
        color: root.palette.window
        border.width: 1
        border.color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.12)
        antialiasing: true
    }

    Connections {
        target: root.viewModel
        function onShown() {
            field.isFocused = true
            Qt.callLater(field.forceActiveFocus)
            list.positionViewAtBeginning()
        }
    }

    Connections {
        target: root.quick
        function onCaretRequestChanged() {
            if (root.quick.caretRequest < 0) return
            field.caretRequest = root.quick.caretRequest
            root.quick.caretRequest = -1
        }
    }

    Column {
        id: column
        width: parent.width

        // ---- Header ----
        Item {
            width: parent.width
            height: 54

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 8

                AbstractButton {
                    id: back
                    objectName: "quickEntryBack"
                    visible: root.viewModel.pageOpen
                    focusPolicy: Qt.NoFocus
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    Accessible.name: "Back"
                    Accessible.onPressAction: AccessiblePress.click(back)
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "chevron.left"
                            size: 14
                            color: Brand.secondary
                        }
                    }
                    onClicked: root.viewModel.back()
                }

                Label {
                    objectName: "quickEntryPageTitle"
                    visible: root.viewModel.pageOpen
                    text: root.quick.pageTitle
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.calloutSize
                    font.weight: Font.Medium
                    color: Brand.primary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 3
                    bottomPadding: 3
                    Layout.maximumWidth: 260
                    background: Rectangle {
                        radius: 6
                        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.08)
                    }
                }

                SymbolIcon {
                    visible: !root.viewModel.pageOpen
                    name: "magnifyingglass"
                    size: 15
                    color: Brand.secondary
                }

                ChipStrip {
                    objectName: "quickEntryChips"
                    visible: root.viewModel.showChips
                    chips: root.viewModel.chips
                    Layout.preferredWidth: implicitWidth
                    Layout.maximumWidth: 330
                    onRemove: (index) => root.viewModel.removeChip(index)
                }

                CommandTextField {
                    id: field
                    objectName: "quickEntryField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 24
                    text: root.quick.query
                    placeholderText: root.quick.placeholder
                    color: Brand.primary
                    placeholderTextColor: Brand.secondary
                    font.pixelSize: 17
                    isFocused: true
                    readonly property string hint: "Type @ for a project, # for a tag, $ for billable, and a time at the end, such as since 9:40 or 9:00-10:30."
                    Accessible.name: "Quick entry"
                    Accessible.description: hint
                    // Qt's text field writes its placeholder into the
                    // description (when accessibility starts and at each new
                    // placeholder); the hint stays the description.
                    Accessible.onDescriptionChanged: if (Accessible.description !== hint) Accessible.description = hint
                    onKey: function(kind, shift) {
                        if (field.inputMethodComposing) return false
                        return root.viewModel.handleKey(kind, shift)
                    }
                    onCommand: function(command) {
                        if (field.inputMethodComposing) return false
                        return root.viewModel.handleCommand(command)
                    }
                    onTextEdited: root.viewModel.setQuery(text)
                    onCaret: (position) => root.viewModel.setCaret(position)
                }

                Keycap {
                    key: "esc"
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Brand.separator
        }

        // ---- Running card ----
        Item {
            visible: root.viewModel.showRunningCard
            width: parent.width
            height: visible ? card.implicitHeight + 10 : 0

            RunningCard {
                id: card
                objectName: "quickEntryRunningCard"
                x: 12
                y: 10
                width: parent.width - 24
                card: root.viewModel.runningCard
                catalog: root.viewModel.tracker
                timeOf: function(tick) { return root.viewModel.runningTime(tick) }
            }
        }

        // ---- Split bar ----
        Item {
            visible: root.viewModel.showSplitBar
            width: parent.width
            height: visible ? splitBar.implicitHeight + 12 : 0

            QuickSplitBar {
                id: splitBar
                objectName: "quickEntrySplitBar"
                x: 18
                y: 12
                width: parent.width - 36
                bar: root.viewModel.splitBar
                reduceMotion: root.viewModel.reduceMotion
            }
        }

        // ---- Rows ----
        ListView {
            id: list
            objectName: "quickEntryRows"
            visible: root.viewModel.hasTracker && root.viewModel.emptyText.length === 0
            width: parent.width
            height: visible ? Math.min(contentHeight + 16, 420) : 0
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            spacing: 2
            clip: true
            boundsBehavior: contentHeight + 16 > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            model: root.viewModel.list
            currentIndex: -1
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight + 16 > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            add: Transition {
                enabled: !root.viewModel.reduceMotion
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
            }
            // A row whose fade-in a displacement interrupts would stay part
            // transparent: the displacement ends the fade as well.
            displaced: Transition {
                enabled: !root.viewModel.reduceMotion
                NumberAnimation { property: "y"; duration: 150; easing.type: Easing.OutCubic }
                NumberAnimation { property: "opacity"; to: 1; duration: 150 }
            }

            delegate: Loader {
                id: slot
                required property var model
                required property int index

                width: ListView.view.width - 16
                sourceComponent: slot.model.header ? headerItem : rowItem

                Component {
                    id: headerItem
                    // A heading for a screen reader (a Label would take
                    // the static-text role again as accessibility starts).
                    Text {
                        text: slot.model.title
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        font.pixelSize: Brand.caption2Size
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.4
                        color: Brand.secondary
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 8
                        bottomPadding: 2
                    }
                }
                Component {
                    id: rowItem
                    QuickRowView {
                        objectName: "quickRow:" + slot.model.rowId
                        rowId: slot.model.rowId
                        title: slot.model.title
                        detail: slot.model.detail
                        tone: slot.model.tone
                        mark: slot.model.mark
                        symbol: slot.model.symbol
                        color: slot.model.color
                        parts: slot.model.parts
                        meta: slot.model.meta
                        stacked: slot.model.stacked
                        checked: slot.model.checked
                        hint: slot.model.hint
                        selected: slot.model.selected
                        catalog: root.viewModel.tracker
                        onClicked: root.viewModel.clickRow(rowId)
                        onEntered: root.viewModel.hoverRow(rowId)
                    }
                }
            }
        }

        Label {
            objectName: "quickEntryEmpty"
            visible: root.viewModel.hasTracker && root.viewModel.emptyText.length > 0
            width: parent.width
            height: visible ? implicitHeight : 0
            text: root.viewModel.emptyText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            topPadding: 24
            bottomPadding: 24
            leftPadding: 16
            rightPadding: 16
            font.pixelSize: Brand.calloutSize
            color: Brand.secondary
        }

        // At least 80 high, the text centred in it: the text's own height is
        // its wrapped lines' (a wrapping text given a height of its own
        // would feed that height back into its lines).
        Item {
            visible: !root.viewModel.hasTracker
            width: parent.width
            height: visible ? Math.max(80, signedOut.implicitHeight) : 0

            Label {
                id: signedOut
                objectName: "quickEntrySignedOut"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: root.viewModel.signedOutText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Brand.secondary
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Brand.separator
        }

        // ---- Footer ----
        Item {
            objectName: "quickEntryFooter"
            width: parent.width
            height: 34

            // The faint fill, its bottom corners following the card's.
            Item {
                anchors.fill: parent
                anchors.leftMargin: 1
                anchors.rightMargin: 1
                anchors.bottomMargin: 1
                readonly property color fill: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.035)

                Rectangle {
                    width: parent.width
                    height: parent.height - 15
                    color: parent.fill
                }
                Item {
                    y: parent.height - 15
                    width: parent.width
                    height: 15
                    clip: true
                    Rectangle {
                        y: -15
                        width: parent.width
                        height: 30
                        radius: 15
                        color: parent.parent.fill
                    }
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 14

                RowLayout {
                    objectName: "quickEntryError"
                    visible: root.viewModel.errorText.length > 0
                    spacing: 5
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    SymbolIcon {
                        name: "exclamationmark.triangle.fill"
                        size: 12
                        color: Brand.red
                    }
                    Label {
                        text: root.viewModel.errorText
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.captionSize
                        color: Brand.red
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }

                Hint {
                    objectName: "quickEntryBackHint"
                    visible: root.viewModel.showBack
                    label: "Back"
                    keys: ["⌫"]
                }

                RowLayout {
                    objectName: "quickEntryWorkspace"
                    visible: root.viewModel.errorText.length === 0 && !root.viewModel.pageOpen
                    spacing: 6
                    LogoMark {
                        size: 14
                    }
                    Label {
                        text: root.viewModel.workspaceText
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.captionSize
                        color: Brand.secondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }

                Item {
                    Layout.fillWidth: root.viewModel.errorText.length === 0
                    Layout.minimumWidth: 8
                }

                Repeater {
                    model: root.viewModel.hints
                    Hint {
                        required property var modelData
                        label: modelData.label
                        keys: modelData.keys
                        strong: modelData.strong
                    }
                }
            }
        }
    }
}
