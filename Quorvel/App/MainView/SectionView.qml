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

    required property MainViewModel viewModel
    required property string sectionName
    // The workspace this column was built for.
    required property string workspaceId

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProposalBanner {
            Layout.fillWidth: true
        }

        Loader {
            id: screen
            objectName: "sectionScreen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.viewModel.hasTracker
            sourceComponent: {
                switch (root.sectionName) {
                case "timer": return timerView
                case "calendar": return calendarView
                case "reports": return reportsView
                case "projects": return projectsView
                case "clients": return clientsView
                case "tags": return tagsView
                default: return null
                }
            }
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
            tracker: ScreenEnvironment.app.tracker
            workspaceName: root.viewModel.workspaceName
        }
    }
    Component {
        id: calendarView
        CalendarView {
            tracker: ScreenEnvironment.app.tracker
            calendarState: root.viewModel.calendarState()
            workspaceName: root.viewModel.workspaceName
        }
    }
    Component {
        id: reportsView
        ReportsView {
            tracker: ScreenEnvironment.app.tracker
            reportsState: root.viewModel.reportsState()
            workspaceName: root.viewModel.workspaceName
        }
    }
    Component {
        id: projectsView
        ProjectsView {
            tracker: ScreenEnvironment.app.tracker
        }
    }
    Component {
        id: clientsView
        ClientsView {
            tracker: ScreenEnvironment.app.tracker
        }
    }
    Component {
        id: tagsView
        TagsView {
            tracker: ScreenEnvironment.app.tracker
        }
    }
}
