import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The app's main window. It takes the app's shared objects as initial
// properties (the app model, the desktop controller and the in-app notices,
// and the update wrapper for its menus) and hands them down; the toolbar
// (sync status, account menu) is its header while the signed-in main view
// shows. There is one: closing it only hides it, and the desktop controller
// shows the same window again.
ApplicationWindow {
    id: window
    objectName: "main"
    // The signed-in main view while it shows, else null (also while the content is made or torn down).
    readonly property var mainView: root ? root.mainView : null
    title: mainView ? mainView.title : "Quorvel"
    width: 1100
    height: 720
    // Larger freely, never smaller than the content's minimum: the split
    // view's 900 by 560 (wider when the section's screen needs it, as the
    // timer bar's manual form does), a phase screen's 480 by 560, under the
    // menus and toolbar.
    minimumWidth: mainView ? Math.max(900, Math.ceil(mainView.leastWidth)) : 480
    minimumHeight: 560 + (menuBar ? menuBar.height : 0) + header.height
    // Not every window manager holds a program's resize to the minimum.
    onWidthChanged: if (width < minimumWidth) width = minimumWidth
    onHeightChanged: if (height < minimumHeight) height = minimumHeight
    visible: true

    // Whether the app runs inside a unit-test host (QuorvelApp's answer).
    property bool testHost: false
    property Updates updates: null

    // "Settings…" in the menus: the app opens its settings window.
    signal settingsRequested()

    menuBar: MainMenus {
        commands: MenuCommands {
            id: commands
            model: ScreenEnvironment.app
            desktop: ScreenEnvironment.desktop
            updates: window.updates
            onSettingsRequested: window.settingsRequested()
            onQuitRequested: Qt.quit()
        }
    }

    header: ToolBar {
        objectName: "toolbar"
        visible: window.mainView !== null
        height: visible ? implicitHeight : 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            SyncStatus {
                Layout.alignment: Qt.AlignVCenter
            }
            Item { Layout.fillWidth: true }
            AccountMenu {
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }

    // The desktop controller opens this window again through its action.
    Component.onCompleted: root.rootModel.attachWindow(window)

    // The control that takes the keys scrolls into view.
    FocusInView {
        window: window
    }

    RootView {
        id: root
        anchors.fill: parent
        testHost: window.testHost
    }
}
