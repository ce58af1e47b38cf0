import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The recorder of one global shortcut: a button that shows the combination
// (or "Record Shortcut") and records a new one when pressed, and a button
// that removes it. `combo` is the row's combination; a new one is reported
// by `recorded`, a removal by `removed`, and the row stores them.
RowLayout {
    id: root

    property var combo: null
    // The action the shortcut is for (its row's title): a screen reader
    // hears it with each button, which show only keys and a symbol.
    property string title
    readonly property ShortcutRecorderModel recorder: recorderModel

    signal recorded(real keyCode, real modifiers)
    signal removed()

    spacing: 6

    ShortcutRecorderModel {
        id: recorderModel
        combo: root.combo
        onRecorded: (keyCode, modifiers) => root.recorded(keyCode, modifiers)
    }

    // Recording stops when the control leaves the screen.
    Shown {
        item: root
        onHidden: recorderModel.stop()
    }

    Button {
        objectName: "recordButton"
        Layout.minimumWidth: 110
        text: recorderModel.label
        Accessible.description: root.title
        font.family: recorderModel.showsCombination ? "monospace" : Qt.application.font.family
        contentItem: Label {
            text: parent.text
            font: parent.font
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        onClicked: recorderModel.toggle()
    }

    ToolButton {
        objectName: "removeShortcut"
        visible: recorderModel.showsCombination
        flat: true
        padding: 2
        // Tab reaches it (a click leaves the keys where they were).
        focusPolicy: Qt.TabFocus
        Accessible.name: qsTr("Remove the shortcut")
        Accessible.description: root.title
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Remove the shortcut")
        contentItem: SymbolIcon {
            name: "xmark.circle.fill"
            color: Brand.secondary
            size: 14
        }
        onClicked: root.removed()
    }
}
