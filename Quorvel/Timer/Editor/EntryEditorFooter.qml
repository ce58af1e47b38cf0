import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The editor's footer: "Done" alone for a locked entry; otherwise "Delete"
// (an existing entry), a spacer, "Stop Timer" (a running entry not being
// stopped), "Cancel" or "Keep Running", and the main button.
RowLayout {
    id: root

    required property EntryEditorModel editor

    objectName: "footer"
    spacing: 8

    Button {
        objectName: "deleteButton"
        visible: root.editor.showsDelete
        flat: true
        text: "Delete"
        icon.name: "user-trash-symbolic"
        icon.color: Brand.red
        palette.buttonText: Brand.red
        onClicked: root.editor.confirmingDelete = true
    }

    Item { Layout.fillWidth: true }

    Button {
        objectName: "stopTimerButton"
        visible: !root.editor.isLocked && root.editor.showsStopTimer
        text: "Stop Timer"
        enabled: !root.editor.saving
        onClicked: root.editor.save(true)
    }

    Button {
        objectName: "cancelButton"
        visible: !root.editor.isLocked
        text: root.editor.cancelTitle
        onClicked: root.editor.close()
    }

    BrandButton {
        objectName: "mainButton"
        visible: !root.editor.isLocked
        text: root.editor.mainTitle
        enabled: !root.editor.saving
        onClicked: root.editor.defaultAction()
    }

    Button {
        objectName: "doneButton"
        visible: root.editor.isLocked
        text: "Done"
        onClicked: root.editor.close()
    }
}
