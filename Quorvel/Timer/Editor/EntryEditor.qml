import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The entry editor's sheet, 600 wide: the header, the lock notice, the
// form's error, the form's sections (EntryEditorSections) and the footer
// (EntryEditorFooter). EntryEditorSheet makes one EntryEditorModel per
// request (the app model's `editing`, or a proposals review's own); the
// model holds every rule. Return runs the main button (nothing while a save
// runs), Escape closes.
Item {
    id: root

    required property Tracker tracker
    property ProposalReviewModel review: null

    readonly property EntryEditorModel editor: sheet.editor
    // The sheet's name to a screen reader: its title.
    readonly property string sheetTitle: root.editor ? root.editor.title : ""

    objectName: "EntryEditor"
    implicitWidth: 600
    implicitHeight: column.implicitHeight

    EntryEditorSheet {
        id: sheet
        app: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
        review: root.review
    }

    // The sheet's keys, left to an open picker or question while one shows.
    readonly property bool keysFree: root.editor !== null && !root.editor.choosingProject
                                     && !root.editor.choosingTags && !root.editor.choosingSplit
                                     && !root.editor.confirmingDelete
                                     && !(sections.item !== null && sections.item.completing)

    // Return that no field took (the Date field reads its text first; the
    // Duration field keeps it), and Return in Start or End after their
    // commit; Escape from any field of the sheet (a host's popup closes the
    // sheet the same way when nothing in it has the focus).
    focus: true
    function runDefaultAction() {
        if (root.keysFree) root.editor.defaultAction()
    }
    Keys.onReturnPressed: (event) => { root.runDefaultAction(); event.accepted = true }
    Keys.onEnterPressed: (event) => { root.runDefaultAction(); event.accepted = true }
    Connections {
        target: root.editor ? root.editor.startField : null
        function onSubmitted() { root.runDefaultAction() }
    }
    Connections {
        target: root.editor ? root.editor.endField : null
        function onSubmitted() { root.runDefaultAction() }
    }
    Keys.onEscapePressed: (event) => {
        if (root.keysFree) {
            root.editor.close()
            event.accepted = true
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: column
            // 600 in the main window's sheet; a narrower host's width else.
            width: root.width > 0 ? root.width : 600
            spacing: 18
            visible: root.editor !== null

            Item { Layout.preferredHeight: 6 }

            // Header.
            ColumnLayout {
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 4
                Label {
                    objectName: "title"
                    text: root.editor ? root.editor.title : ""
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Brand.primary
                }
                Label {
                    objectName: "stoppingHint"
                    visible: root.editor !== null && root.editor.isStopping
                    text: "Add the details this workspace requires, then stop the timer."
                    font.pixelSize: Brand.bodySize
                    color: Brand.secondary
                }
            }

            FormBanner {
                objectName: "lockNotice"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: root.editor !== null && root.editor.lockNotice.length > 0
                kind: "notice"
                text: root.editor ? root.editor.lockNotice : ""
            }

            FormBanner {
                objectName: "formError"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: root.editor !== null && typeof root.editor.errors.form === "string"
                kind: "error"
                text: visible ? root.editor.errors.form : ""
            }

            Loader {
                id: sections
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                active: root.editor !== null
                sourceComponent: EntryEditorSections {
                    editor: root.editor
                    enabled: !root.editor.isLocked
                }
            }

            Loader {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                active: root.editor !== null
                sourceComponent: EntryEditorFooter {
                    editor: root.editor
                }
            }
        }
    }

    ConfirmDialog {
        objectName: "deleteConfirmation"
        title: "Delete this time entry?"
        shown: root.editor !== null && root.editor.confirmingDelete
        message: root.editor ? root.editor.deleteMessage : ""
        actionTitle: "Delete"
        onConfirmed: root.editor.deleteEntry()
        onDismissed: if (root.editor) root.editor.confirmingDelete = false
    }
}
