import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The editor's form, in order: the description (with the reach line while
// split), the split suggestion banner, the separate entries, the split
// between projects, the project and tags row (EntryEditorFields), the
// billable switch and the time row. Which sections show is the model's.
ColumnLayout {
    id: root

    required property EntryEditorModel editor
    // A completion list shows under a description: Return and Escape are its.
    readonly property bool completing: completion.shows
                                       || (splitLoader.item !== null && splitLoader.item.completing)

    spacing: 14

    // a. Description.
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.editor.showsDescription
        spacing: 6

        FormField {
            Layout.fillWidth: true
            label: root.editor.descriptionLabel
            error: root.editor.errors.fields["description"]
            TextField {
                id: description
                objectName: "descriptionField"
                Layout.fillWidth: true
                placeholderText: "Add description"
                text: root.editor.description
                onTextEdited: root.editor.description = text
                // The model's focus: it moves here when the model asks, and
                // follows the field's own focus.
                readonly property bool wanted: root.editor.descriptionFocused
                onWantedChanged: if (wanted && !activeFocus) forceActiveFocus()
                onActiveFocusChanged: root.editor.descriptionFocused = activeFocus
                Component.onCompleted: if (wanted) Qt.callLater(description.forceActiveFocus)
                Keys.forwardTo: [completion]

                // Inside the field, out of the layout.
                DescriptionSuggestions {
                    id: completion
                    field: description
                    tracker: root.editor.tracker
                    projectId: root.editor.projectId
                }
            }
        }

        Loader {
            active: root.editor.showsDescriptionReach
            visible: active
            sourceComponent: DescriptionReach {
                projects: root.editor.partCount
                onDescribePerProject: () => root.editor.describePerProject()
            }
        }
    }

    // b. Split suggestion banner.
    Loader {
        Layout.fillWidth: true
        active: root.editor.showsSuggestion
        visible: active
        sourceComponent: SplitSuggestionBanner {
            tracker: root.editor.tracker
            suggestion: root.editor.suggestion
            onApply: (parts) => root.editor.applyParts(parts)
            onSeparate: (stretches) => root.editor.applyStretches(stretches)
            onDismiss: root.editor.isExisting ? () => root.editor.dismissSuggestion() : null
        }
    }

    // c. Separate entries.
    FormField {
        Layout.fillWidth: true
        visible: root.editor.showsStretches
        label: "Separate entries"
        error: root.editor.errors.fields["stretches"]
        Loader {
            Layout.fillWidth: true
            active: root.editor.showsStretches
            sourceComponent: StretchList {
                tracker: root.editor.tracker
                stretches: root.editor.stretchList
                start: root.editor.startValue
                end: root.editor.endValue
                onKeepOne: () => root.editor.keepOne()
            }
        }
    }

    // d. Split between projects.
    FormField {
        Layout.fillWidth: true
        visible: root.editor.showsParts
        label: root.editor.splitLabel
        Loader {
            id: splitLoader
            Layout.fillWidth: true
            active: root.editor.showsParts
            sourceComponent: SplitEditor {
                id: splitEditor
                tracker: root.editor.tracker
                editor: root.editor
                seconds: root.editor.seconds
                running: root.editor.running
                errors: root.editor.partErrors
                splitError: root.editor.errors.fields["shares"] ?? ""
                descriptionFocus: root.editor.partFocus ?? -1
                onDescribeAllAsOne: () => root.editor.describeAllAsOne()
            }
        }
    }

    // e. Project and tags.
    EntryEditorFields {
        Layout.fillWidth: true
        editor: root.editor
    }

    // f. Billable.
    Switch {
        objectName: "billableSwitch"
        visible: root.editor.showsBillable
        text: "Billable"
        checked: root.editor.isBillable
        onToggled: root.editor.isBillable = checked
    }

    // g, h. Times.
    EntryEditorTimeRow {
        Layout.fillWidth: true
        editor: root.editor
    }
}
