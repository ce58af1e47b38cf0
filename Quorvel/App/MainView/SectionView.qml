import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The detail column: the proposals banner at its top edge, then the screen
// of the selected section while the app model has a tracker (without one,
// only the banner).
Item {
    id: root
    objectName: "SectionView"

    required property AppModel model
    required property Desktop desktop
    required property Notices notices
    required property MainViewModel viewModel
    required property string sectionName
    // The workspace this column was built for.
    required property string workspaceId

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProposalBanner {
            Layout.fillWidth: true
            model: root.model
            desktop: root.desktop
        }

        // The timer's screen is made from this file; every other section's
        // file is compiled when the section first shows, so the window
        // starts without them.
        Loader {
            id: screen
            objectName: "sectionScreen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.viewModel.hasTracker
            onLoaded: root.viewModel.sectionDrawn(root.sectionName)
        }
        // The screen's subtitle (the timer names its running entry); the
        // window's title is the section's name alone.
        Binding {
            target: root.viewModel
            property: "subtitle"
            // Written from the event loop: the title's change also redraws
            // this column's section, which must not happen inside its load.
            delayed: true
            value: screen.item && screen.item.subtitle !== undefined ? screen.item.subtitle : ""
        }
    }

    Component {
        id: timerView
        TimerView {
            model: root.model
            desktop: root.desktop
            tracker: root.model.tracker
            workspaceName: root.viewModel.workspaceName
        }
    }
    // The section's screen; the same section again keeps its screen.
    property string screenFile: ""
    function showSection() {
        if (root.sectionName === "timer") {
            if (screenFile === "timer") return
            screenFile = "timer"
            screen.sourceComponent = timerView
            return
        }
        const file = root.sectionName === "calendar" ? "qrc:/Quorvel/Calendar/CalendarView.qml"
                   : root.sectionName === "reports" ? "qrc:/Quorvel/Reports/ReportsView.qml"
                   : root.sectionName === "projects" ? "qrc:/Quorvel/Catalog/ProjectsView/ProjectsView.qml"
                   : root.sectionName === "clients" ? "qrc:/Quorvel/Catalog/ClientsAndTagsView/ClientsView.qml"
                   : root.sectionName === "tags" ? "qrc:/Quorvel/Catalog/ClientsAndTagsView/TagsView.qml"
                   : ""
        if (file === screenFile) return
        screenFile = file
        if (file === "") {
            screen.sourceComponent = null
            return
        }
        const inputs = {
            model: Qt.binding(function() { return root.model }),
            tracker: Qt.binding(function() { return root.model.tracker })
        }
        if (root.sectionName === "calendar") {
            inputs.desktop = Qt.binding(function() { return root.desktop })
            inputs.calendarState = Qt.binding(function() { return root.viewModel.calendarState() })
        }
        if (root.sectionName === "reports")
            inputs.reportsState = Qt.binding(function() { return root.viewModel.reportsState() })
        if (root.sectionName === "calendar" || root.sectionName === "reports")
            inputs.workspaceName = Qt.binding(function() { return root.viewModel.workspaceName })
        screen.setSource(file, inputs)
    }
    onSectionNameChanged: showSection()
    Component.onCompleted: showSection()
}
