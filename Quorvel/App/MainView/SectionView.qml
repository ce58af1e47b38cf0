import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The detail column: the proposals banner at its top edge, then the screen
// of the selected section while the app model has a tracker (without one,
// only the banner). The screen is the section's row of the section table
// (AppSection): its view, started with the tracker and the parameters the
// row names (MainViewModel.sectionProperties); the tracker and the
// workspace's name stay bound.
Item {
    id: root
    objectName: "SectionView"

    required property MainViewModel viewModel
    required property string sectionName
    // The workspace this column was built for.
    required property string workspaceId

    // The least width the section's screen asks for (0 when it asks none).
    readonly property real leastWidth: screen.item && screen.item.leastWidth !== undefined ? screen.item.leastWidth : 0

    onSectionNameChanged: screen.load()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProposalBanner {
            Layout.fillWidth: true
        }

        // A section's screen file is compiled when the section first shows,
        // so the window starts without the others.
        Loader {
            id: screen
            objectName: "sectionScreen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.viewModel.hasTracker
            // The view loaded ("" for none).
            property string shown: ""
            onActiveChanged: load()
            Component.onCompleted: load()
            function load() {
                const view = active ? root.viewModel.sectionScreen(root.sectionName) : ""
                if (view === shown) return
                shown = view
                if (view.length === 0)
                    source = ""
                else
                    setSource(view, root.viewModel.sectionProperties(root.sectionName))
            }
            onLoaded: {
                item.tracker = Qt.binding(() => ScreenEnvironment.app ? ScreenEnvironment.app.tracker : null)
                if (item.workspaceName !== undefined)
                    item.workspaceName = Qt.binding(() => root.viewModel.workspaceName)
                root.viewModel.sectionDrawn(root.sectionName)
            }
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
}
