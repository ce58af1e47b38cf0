import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel
import Quorvel.Style as QuorvelStyle

// The timer screen's list of the loaded weeks: a spinner during the first
// load, its error with "Try Again" when it failed, else "This week" with its
// total, one section per day (newest first) and the footer that pages a week
// back. Selection, keys, the context menus and the delete question go
// through the list model.
Item {
    id: root

    required property Tracker tracker
    readonly property EntryListModel listModel: entries

    objectName: "EntryList"

    EntryListModel {
        id: entries
        objectName: "entryListModel"
        app: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
    }

    BusyIndicator {
        objectName: "entriesLoading"
        anchors.centerIn: parent
        visible: entries.branch === "spinner"
        running: visible
    }

    ColumnLayout {
        objectName: "entriesError"
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 420)
        visible: entries.branch === "error"
        spacing: 8

        SymbolIcon {
            name: "exclamationmark.triangle"
            size: 36
            color: Brand.secondary
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("Couldn't load your time entries")
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.primary
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Label {
            objectName: "errorMessage"
            text: entries.errorMessage
            textFormat: Text.PlainText
            color: Brand.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Button {
            objectName: "tryAgain"
            text: qsTr("Try Again")
            Layout.alignment: Qt.AlignHCenter
            onClicked: entries.tryAgain()
        }
    }

    ListView {
        id: listView
        objectName: "entryListView"
        anchors.fill: parent
        visible: entries.branch === "list"
        clip: true
        focus: true
        activeFocusOnTab: true
        model: entries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // The row the last click or key went to wears the focus frame while
        // the list has the keys.
        keyNavigationEnabled: false
        currentIndex: entries.rowOf(entries.selection.cursor)
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlight: Item {
            z: 2
            QuorvelStyle.FocusFrame {
                objectName: "entryFocusFrame"
                shown: listView.activeFocus && listView.currentIndex >= 0
                inset: 1
            }
        }

        header: ColumnLayout {
            width: listView.width
            spacing: 0

            WeekTotal {
                listModel: entries
                Layout.fillWidth: true
                // The rows' and day headers' edges.
                Layout.leftMargin: 14
                Layout.rightMargin: 12
                Layout.topMargin: 6
            }
            ColumnLayout {
                objectName: "emptyWeek"
                visible: entries.isEmpty
                spacing: 4
                Layout.fillWidth: true
                Layout.topMargin: 28
                Layout.bottomMargin: 28

                Label {
                    text: qsTr("Nothing tracked yet this week")
                    font.pixelSize: Brand.bodySize + 2
                    font.weight: Font.DemiBold
                    color: Brand.primary
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Label {
                    text: qsTr("Type what you are working on and press Return to start. To add time you forgot to track, switch to manual mode.")
                    color: Brand.secondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Layout.leftMargin: 40
                    Layout.rightMargin: 40
                }
            }
        }

        section.property: "section"
        section.criteria: ViewSection.FullString
        section.delegate: DayHeader {
            width: listView.width
            listModel: entries
        }

        delegate: EntryRow {
            width: listView.width
            listModel: entries
            onContextMenu: (rowId, scenePoint) => menu.show(entries.menuFor(entries.menuIds(rowId)).items,
                                                             root.mapFromItem(null, scenePoint.x, scenePoint.y))
        }

        footer: ColumnLayout {
            width: listView.width
            spacing: 6

            Button {
                objectName: "loadMore"
                text: entries.loadMoreTitle
                enabled: !entries.loadingMore
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                onClicked: entries.loadMore()
            }
            Label {
                objectName: "showingSince"
                visible: entries.showingSince.length > 0
                text: entries.showingSince
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 8
            }
        }

        // The Delete command of the Edit menu, while the list has the keys.
        readonly property bool deleteEnabled: entries.selection.count > 0
        function deleteCommand() { entries.deleteSelected() }

        Keys.onPressed: event => {
            const shift = (event.modifiers & Qt.ShiftModifier) !== 0
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                entries.selection.move(event.key === Qt.Key_Up, shift)
                // The row moved to stays in view, so Return and Delete act on what shows.
                const row = entries.rowOf(entries.selection.cursor)
                if (row >= 0) listView.positionViewAtIndex(row, ListView.Contain)
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                entries.primaryAction(entries.selection.ids)
                event.accepted = true
            } else if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
                entries.deleteSelected()
                event.accepted = true
            }
        }
    }

    RowMenu {
        id: menu
        objectName: "entryMenu"
        onChosen: action => entries.perform(action)
        // The keys go back to the list, unless the chosen item asked a
        // question, which opened before the menu closed and has them.
        onClosed: if (entries.deletingCount === 0) listView.forceActiveFocus()
    }

    // The delete question exists only while it is asked (and until it has
    // closed), so its buttons are not found in windows that show the list.
    Loader {
        id: question
        active: false

        Connections {
            target: entries
            function onDeletingChanged() {
                if (entries.deletingCount > 0)
                    question.active = true
            }
        }

        sourceComponent: ConfirmDialog {
            objectName: "deleteQuestion"
            title: entries.deleteTitle
            message: entries.deleteMessage
            actionTitle: qsTr("Delete")
            shown: entries.deletingCount > 0
            onConfirmed: entries.confirmDelete()
            onDismissed: {
                entries.cancelDelete()
                Qt.callLater(() => {
                    if (entries.deletingCount === 0) {
                        question.active = false
                        listView.forceActiveFocus()
                    }
                })
            }
        }
    }
}
