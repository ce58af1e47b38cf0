import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Preferences": how dates, times and durations are shown, filled from the
// user's record each time the section comes into view. Pickers write only
// when the user picks, so a stored value that is no choice goes back as it is.
SettingsSection {
    id: root
    objectName: "PreferencesSection"

    readonly property alias section: section

    header: qsTr("Preferences")
    footer: qsTr("How dates, times and durations are shown to you, on every device.")
    showsRows: section.hasValues

    PreferencesSectionModel {
        id: section
        app: ScreenEnvironment.app
    }

    Shown {
        item: root
        onShown: section.load()
    }

    component Picker: SettingsRow {
        id: row
        property var choices
        property int current: -1
        signal chosen(int index)
        ComboBox {
            objectName: row.objectName + "Box"
            model: row.choices
            currentIndex: row.current
            Layout.preferredWidth: 200
            Accessible.name: row.label
            onActivated: (index) => row.chosen(index)
        }
    }

    Picker {
        objectName: "weekStart"
        label: qsTr("First day of the week")
        choices: section.weekStartTexts
        current: section.weekStartIndex
        onChosen: (index) => section.chooseWeekStart(index)
    }
    Picker {
        objectName: "dateFormat"
        label: qsTr("Date format")
        choices: section.dateFormatTexts
        current: section.dateFormatIndex
        onChosen: (index) => section.chooseDateFormat(index)
    }
    Picker {
        objectName: "timeFormat"
        label: qsTr("Time format")
        choices: section.timeFormatTexts
        current: section.timeFormatIndex
        onChosen: (index) => section.chooseTimeFormat(index)
    }
    Picker {
        objectName: "durationFormat"
        label: qsTr("Duration format")
        choices: section.durationFormatTexts
        current: section.durationFormatIndex
        onChosen: (index) => section.chooseDurationFormat(index)
    }
    SaveRow {
        objectName: "preferencesSaveRow"
        label: qsTr("Save")
        error: section.error
        saving: section.saving
        changed: section.changed
        onSave: section.save()
    }
}
