import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The screen of a signed-in user who belongs to no workspace.
Item {
    id: root
    objectName: "NoWorkspaceView"


    implicitWidth: 480
    implicitHeight: 560

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 12

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "person.crop.circle.badge.questionmark"
            size: 44
            color: palette.placeholderText
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("You are not in a workspace")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("You were removed from your last workspace. Ask an admin to invite you again.")
            color: palette.placeholderText
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "signOut"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: qsTr("Sign Out")
            onClicked: ScreenEnvironment.app.requestSignOut()
        }
    }
}
