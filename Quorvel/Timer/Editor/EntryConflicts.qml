import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The entries that changed on another device, each with "Keep mine" and
// "Keep theirs" (EntryConflictRow), in the sync status's popover. "Done"
// and Escape call `done`, as does the list becoming empty.
Item {
    id: root

    required property Tracker tracker
    // Called when the user is done, or when the last conflict is settled.
    required property var done

    readonly property EntryConflictsModel conflicts: conflictsModel

    objectName: "EntryConflicts"
    implicitWidth: 520
    implicitHeight: 380

    EntryConflictsModel {
        id: conflictsModel
        tracker: root.tracker
        onDone: if (root.done) root.done()
    }

    // Only while it shows: its popover's content exists while closed too.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.visible
        onActivated: if (root.done) root.done()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        Label {
            text: "Changed on another device"
            font.pixelSize: Brand.bodySize + 1
            font.weight: Font.DemiBold
            color: Brand.primary
        }
        Label {
            Layout.fillWidth: true
            text: "These entries changed elsewhere after you changed them here. Choose which version to keep."
            font.pixelSize: Brand.calloutSize
            color: Brand.secondary
            wrapMode: Text.Wrap
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            clip: true

            ColumnLayout {
                width: parent.width
                spacing: 12
                Repeater {
                    model: conflictsModel.rows
                    delegate: EntryConflictRow {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.rightMargin: 12
                        row: modelData
                        conflicts: conflictsModel
                    }
                }
            }
        }

        Label {
            objectName: "conflictsError"
            Layout.fillWidth: true
            visible: conflictsModel.errorText !== ""
            text: conflictsModel.errorText
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            color: Brand.red
            wrapMode: Text.Wrap
        }

        RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "doneButton"
                text: "Done"
                onClicked: if (root.done) root.done()
            }
        }
    }
}
