import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The window's content: one screen for the app model's phase, the question
// before a sign-out that would lose unsent changes, and the start task.
Item {
    id: root

    // Inside a unit-test host the start task starts nothing.
    property bool testHost: false
    readonly property alias rootModel: viewModel
    // The signed-in main view while it shows, else null.
    readonly property var mainView: screen.item && screen.item.objectName === "MainView" ? screen.item : null

    RootViewModel {
        id: viewModel
        model: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
        testHost: root.testHost
    }

    Component.onCompleted: viewModel.start()

    // The signed-in main view is compiled with the window; the sign-in,
    // unavailable and no-workspace screens' files when they first show.
    Loader {
        id: screen
        objectName: "screen"
        anchors.fill: parent
        readonly property string screenName: viewModel.screenName
        onScreenNameChanged: show()
        Component.onCompleted: show()
        function show() {
            switch (screenName) {
            case "signIn":
                setSource("qrc:/Quorvel/SignIn/AuthView.qml")
                break
            case "unavailable":
                setSource("qrc:/Quorvel/App/UnavailableView.qml", {
                    rootModel: viewModel,
                    message: Qt.binding(function() { return ScreenEnvironment.app.unavailableMessage })
                })
                break
            case "main":
                sourceComponent = mainView
                break
            case "noWorkspace":
                setSource("qrc:/Quorvel/App/NoWorkspaceView.qml")
                break
            default:
                sourceComponent = progress
            }
        }
    }

    Component {
        id: progress
        Item {
            objectName: "starting"
            implicitWidth: 480
            implicitHeight: 560
            BusyIndicator {
                id: spinner
                objectName: "startingSpinner"
                anchors.centerIn: parent
                width: 48
                height: 48
                // Only a start long enough to notice shows the spinner: one
                // that opens the remembered account at once goes straight
                // from the empty window to the workspace, without a flash.
                property bool due: false
                visible: due
                running: due
                Timer {
                    interval: 500
                    running: true
                    onTriggered: spinner.due = true
                }
            }
        }
    }
    Component {
        id: mainView
        MainView {}
    }

    // Made when the question is first asked, and kept: built with the
    // window, a dialog's sizing runs before the window has its menu bar and
    // content laid out.
    property bool signOutAsked: ScreenEnvironment.app.confirmingSignOut
    onSignOutAskedChanged: if (signOutAsked) signOutLoader.active = true
    Loader {
        id: signOutLoader
        active: root.signOutAsked
        sourceComponent: Component {
            Dialog {
                id: signOutQuestion
                objectName: "signOutQuestion"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(parent ? parent.width - 80 : 420, 420)
                modal: true
                title: qsTr("Sign out with changes still waiting?")
                closePolicy: Popup.CloseOnEscape
                // Two-way with the app model's flag: it opens the question, and
                // closing the question (either way) clears it.
                onClosed: ScreenEnvironment.app.confirmingSignOut = false

                Connections {
                    target: ScreenEnvironment.app
                    function onConfirmingSignOutChanged() {
                        if (ScreenEnvironment.app.confirmingSignOut)
                            signOutQuestion.open()
                        else
                            signOutQuestion.close()
                    }
                }
                Component.onCompleted: if (ScreenEnvironment.app.confirmingSignOut) open()

                contentItem: Label {
                    objectName: "signOutMessage"
                    text: viewModel.signOutMessage
                    wrapMode: Text.Wrap
                }
                footer: DialogButtonBox {
                    Button {
                        objectName: "cancel"
                        text: qsTr("Cancel")
                        DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                    }
                    Button {
                        objectName: "signOutAnyway"
                        text: qsTr("Sign Out Anyway")
                        palette.buttonText: "#d70015"
                        DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                        onClicked: {
                            signOutQuestion.close()
                            viewModel.signOutAnyway()
                        }
                    }
                }
            }
        }
    }
}
