import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The tag picker's panel, 280 by 320: a search field over the catalog's
// tags that match it, each with a check mark when the entry has it, and a
// create row for a new name. A choice toggles the tag and the picker stays
// open; every change goes to `change` as the whole new list, and the host
// gives it back as `tagIds`. Escape asks the host to close it.
SearchableList {
    id: root

    required property Tracker tracker
    property var tagIds: []
    readonly property TagPickerModel pickerModel: picker

    signal change(var tagIds)
    signal dismissRequested()

    implicitWidth: 280
    implicitHeight: 320
    placeholder: picker.placeholder

    TagPickerModel {
        id: picker
        tracker: root.tracker
        notices: ScreenEnvironment.notices
        tagIds: root.tagIds
        onChange: (ids) => root.change(ids)
        onDismissRequested: root.dismissRequested()
        // A creation clears the search.
        onSearchChanged: if (root.search !== search) root.search = search
    }

    onSearchChanged: picker.search = root.search
    model: picker.rows
    highlightedRow: picker.highlightedRow
    empty: picker.empty
    emptyText: picker.emptyText
    onCommand: (command) => picker.handleCommand(command)

    delegate: PickerRowButton {
        picker: root.pickerModel
    }
}
