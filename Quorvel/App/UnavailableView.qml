import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The screen while the server could not be reached before any account was
// known: the failure's message verbatim, "Try Again" and "Sign Out".
Item {
    id: root
    objectName: "UnavailableView"

    required property RootViewModel rootModel
    required property string message
    readonly property bool retrying: rootModel.busy

    implicitWidth: 480
    implicitHeight: 560

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 12

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "wifi.exclamationmark"
            size: 44
            color: palette.placeholderText
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Quorvel isn't available")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "message"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            color: palette.placeholderText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            spacing: 10
            BrandButton {
                id: tryAgain
                objectName: "tryAgain"
                text: root.retrying ? qsTr("Trying again…") : qsTr("Try Again")
                enabled: !root.retrying
                onClicked: root.rootModel.retry()
            }
            Button {
                objectName: "signOut"
                text: qsTr("Sign Out")
                onClicked: ScreenEnvironment.app.requestSignOut()
            }
        }
    }

    // The screen's default action: Return presses "Try Again".
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: tryAgain.enabled
        onActivated: tryAgain.clicked()
    }
}
