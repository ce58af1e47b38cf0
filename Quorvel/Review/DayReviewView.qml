import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The day review: every suggestion, drift and stretch of untracked agent
// work of a day or a week in one list, answered from the keyboard or with
// the mouse. The header has the title, the summary, paging, the Day/Week
// switch and Take All, with the progress under it; each listed day has its
// strip and rows; the footer shows the current notice or the key hints, and
// Close. DayReviewViewModel holds the view state and works out the rest.
Item {
    id: root

    required property Tracker tracker
    readonly property alias reviewModel: review

    objectName: "DayReviewView"
    implicitWidth: 800
    implicitHeight: 640

    DayReviewViewModel {
        id: review
        objectName: "reviewModel"
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
        onSelectionMoved: (id) => list.scrollTo(id)
        onStateChanged: list.nameChosen(review.selected)
    }

    // The list takes the keys (as on showing, and when a sheet over the review closes).
    function focusList() { list.forceActiveFocus() }

    Component.onCompleted: {
        focusList()
        review.appear()
    }

    Rectangle {
        anchors.fill: parent
        color: root.palette.window
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        ColumnLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12

            RowLayout {
                spacing: 12
                Layout.fillWidth: true

                Rectangle {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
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
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        objectName: "reviewTitle"
                        text: review.title
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        color: Brand.primary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "reviewSubtitle"
                        visible: text.length > 0
                        text: review.subtitle
                        textFormat: Text.PlainText
                        font.pixelSize: Brand.bodySize
                        color: Brand.secondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                Row {
                    spacing: 2
                    Button {
                        objectName: "previousButton"
                        Accessible.name: review.previousHelp
                        contentItem: Item {
                            implicitWidth: 14
                            implicitHeight: 14
                            SymbolIcon { anchors.centerIn: parent; name: "chevron.left"; size: 12; color: Brand.primary }
                        }
                        implicitWidth: 30
                        ToolTip.visible: hovered
                        ToolTip.text: review.previousHelp
                        onClicked: review.page(-1)
                    }
                    Button {
                        objectName: "nextButton"
                        Accessible.name: review.nextHelp
                        contentItem: Item {
                            implicitWidth: 14
                            implicitHeight: 14
                            SymbolIcon { anchors.centerIn: parent; name: "chevron.right"; size: 12; color: Brand.primary }
                        }
                        implicitWidth: 30
                        enabled: !review.nextDisabled
                        ToolTip.visible: hovered
                        ToolTip.text: review.nextHelp
                        onClicked: review.page(1)
                    }
                }
                Row {
                    objectName: "modePicker"
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "View"
                    spacing: 0
                    Repeater {
                        model: [{ title: "Day", week: false }, { title: "Week", week: true }]
                        Button {
                            required property var modelData
                            objectName: "mode:" + modelData.title
                            text: modelData.title
                            checkable: true
                            checked: review.isWeek === modelData.week
                            implicitWidth: 58
                            onClicked: {
                                review.isWeek = modelData.week
                                checked = Qt.binding(() => review.isWeek === modelData.week)
                                list.forceActiveFocus()
                            }
                        }
                    }
                }
                BrandButton {
                    objectName: "takeAllButton"
                    text: review.takeAllLabel
                    enabled: review.takeAllEnabled
                    ToolTip.visible: hovered
                    ToolTip.text: review.takeAllHelp
                    onClicked: review.takeAll()
                }
            }

            RowLayout {
                objectName: "progressRow"
                visible: review.total > 0
                spacing: 10
                Layout.fillWidth: true
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Reviewed"
                Accessible.description: progressLabel.text

                // One element: its bar and its text are inside it.
                ProgressBar {
                    objectName: "progress"
                    Accessible.ignored: true
                    from: 0
                    to: Math.max(1, review.total)
                    value: review.answeredCount
                    Layout.fillWidth: true
                    Behavior on value { SpringAnimation { spring: 4; damping: 0.6; epsilon: 0.01 } }
                    contentItem: Item {
                        implicitHeight: 4
                        Rectangle {
                            width: parent.width
                            height: 4
                            radius: 2
                            color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.1)
                        }
                        Rectangle {
                            width: parent.width * (review.total > 0 ? review.answeredCount / review.total : 0)
                            height: 4
                            radius: 2
                            color: Brand.marigold
                        }
                    }
                    background: null
                }
                Label {
                    id: progressLabel
                    objectName: "progressText"
                    Accessible.ignored: true
                    text: review.progressText
                    font.pixelSize: Brand.captionSize
                    color: Brand.secondary
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Brand.separator
        }

        // The list, or what is shown without one.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                visible: review.isEmpty
                spacing: 8
                SymbolIcon {
                    name: review.emptySymbol
                    size: 32
                    color: Brand.secondary
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    objectName: "emptyTitle"
                    text: review.emptyTitle
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Brand.primary
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    objectName: "emptyText"
                    text: review.emptyText
                    font.pixelSize: Brand.bodySize
                    color: Brand.secondary
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            Flickable {
                id: list
                objectName: "reviewList"
                anchors.fill: parent
                visible: !review.isEmpty
                clip: true
                focus: true
                contentWidth: width
                contentHeight: content.implicitHeight + 40
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Keys.onPressed: (event) => { event.accepted = review.handleKey(event.key, event.modifiers) }

                // The list keeps the keys while the arrows choose an item (Qt 6.4
                // has no active descendant): it is named by the chosen card, so a
                // screen reader hears each choice as the name of what has the keys.
                Accessible.role: Accessible.List
                function nameChosen(id) {
                    const row = rowsById[id]
                    const card = row ? row.item : null
                    Accessible.name = card && card.spokenName !== undefined ? card.spokenName : ""
                }

                SpringAnimation {
                    id: scroller
                    target: list
                    property: "contentY"
                    spring: 3
                    damping: 0.5
                    epsilon: 0.5
                }

                // Scrolls the row of the id to the vertical centre.
                function scrollTo(id) {
                    const row = rowsById[id]
                    if (!row) return
                    const y = row.mapToItem(content, 0, 0).y + 20
                    const wanted = y + row.height / 2 - list.height / 2
                    scroller.to = Math.max(0, Math.min(wanted, list.contentHeight - list.height))
                    scroller.restart()
                }
                property var rowsById: ({})

                ColumnLayout {
                    id: content
                    x: 20
                    y: 20
                    width: list.width - 40
                    spacing: 22

                    AllDone {
                        visible: review.allDone
                        Layout.fillWidth: true
                    }

                    Repeater {
                        model: review.sections
                        delegate: ColumnLayout {
                            id: section
                            required property var modelData
                            objectName: "section:" + modelData.day
                            spacing: 8
                            Layout.fillWidth: true

                            RowLayout {
                                visible: section.modelData.heading.length > 0
                                spacing: 8
                                Label {
                                    objectName: "dayHeading"
                                    text: section.modelData.heading
                                    font.pixelSize: Brand.bodySize
                                    font.weight: Font.DemiBold
                                    color: Brand.primary
                                    Layout.alignment: Qt.AlignBaseline
                                }
                                Label {
                                    visible: text.length > 0
                                    text: section.modelData.countText
                                    font.pixelSize: Brand.calloutSize
                                    color: Brand.secondary
                                    Layout.alignment: Qt.AlignBaseline
                                }
                            }
                            ReviewStrip {
                                tracker: root.tracker
                                day: section.modelData.day
                                items: section.modelData.items
                                selected: review.selected
                                Layout.fillWidth: true
                                Layout.bottomMargin: 4
                                onChoose: (id) => {
                                    review.select(id)
                                    list.forceActiveFocus()
                                }
                            }
                            Repeater {
                                model: section.modelData.rows
                                delegate: Loader {
                                    id: slot
                                    required property var modelData
                                    objectName: "row:" + modelData.id
                                    Layout.fillWidth: true
                                    sourceComponent: modelData.kind === "item" ? itemRow
                                                     : modelData.kind === "done" ? doneRow : contextRow
                                    Component.onCompleted: list.rowsById[modelData.id] = slot
                                    onLoaded: {
                                        list.rowsById[modelData.id] = slot
                                        if (review.selected === modelData.id) list.nameChosen(modelData.id)
                                    }
                                    Component.onDestruction: if (list.rowsById[modelData.id] === slot) delete list.rowsById[modelData.id]

                                    Component {
                                        id: itemRow
                                        ReviewRow {
                                            tracker: root.tracker
                                            item: slot.modelData.item
                                            selected: review.selected === slot.modelData.itemId
                                            busy: review.busy.indexOf(slot.modelData.itemId) >= 0
                                            onTake: review.take(slot.modelData.itemId)
                                            onChange: review.change(slot.modelData.itemId)
                                            onNotNow: review.notNow(slot.modelData.itemId)
                                            TapHandler {
                                                onTapped: {
                                                    review.select(slot.modelData.itemId)
                                                    list.forceActiveFocus()
                                                }
                                            }
                                        }
                                    }
                                    Component {
                                        id: doneRow
                                        DoneRow {
                                            row: slot.modelData.done
                                            onUndo: review.undo(slot.modelData.itemId)
                                        }
                                    }
                                    Component {
                                        id: contextRow
                                        ContextRow {
                                            row: slot.modelData.context
                                            tracker: root.tracker
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Brand.separator
        }

        // Footer.
        RowLayout {
            objectName: "footer"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 14

            NoticeView {
                objectName: "footerNotice"
                notices: ScreenEnvironment.notices
                visible: review.showsNotice
            }
            Row {
                objectName: "keyHints"
                visible: review.showsKeyHints
                spacing: 14
                KeyHint { keys: "\u2191\u2193"; text: "Move" }
                KeyHint { keys: "\u21A9"; text: "Take" }
                KeyHint { keys: "E"; text: "Change" }
                KeyHint { keys: "\u232B"; text: "Not Now" }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "closeButton"
                text: "Close"
                font.pixelSize: Brand.bodySize
                padding: 6
                leftPadding: 16
                rightPadding: 16
                onClicked: review.close()
            }
        }
    }

    Shortcut {
        sequences: ["Ctrl+Left"]
        onActivated: review.page(-1)
    }
    Shortcut {
        sequences: ["Ctrl+Right"]
        enabled: !review.nextDisabled
        onActivated: review.page(1)
    }
    Shortcut {
        sequences: ["Escape"]
        onActivated: review.close()
    }
}
