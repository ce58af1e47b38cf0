import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// "Where you're signed in": the account's sessions, loaded each time the
// section comes into view, with a sign-out for each other device.
SettingsSection {
    id: root
    objectName: "DevicesSection"

    readonly property alias section: section

    header: qsTr("Where you're signed in")
    footer: qsTr("Sign out of a device you no longer use or don't recognize.")
    showsRows: section.rows.length > 0 || section.error.length > 0

    DevicesSectionModel {
        id: section
        app: ScreenEnvironment.app
    }

    Shown {
        item: root
        onShown: section.load()
    }

    Repeater {
        model: section.rows
        delegate: RowLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "deviceName"
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "deviceStatus"
                    text: modelData.status
                    textFormat: Text.PlainText
                    color: Brand.secondary
                    font.pixelSize: Brand.captionSize + 1
                }
            }
            Button {
                objectName: "signOutDevice"
                visible: !modelData.isCurrent
                text: qsTr("Sign Out")
                onClicked: section.signOut(modelData.id)
            }
        }
    }
    Button {
        objectName: "signOutOthers"
        visible: section.showsSignOutOthers
        text: qsTr("Sign Out Everywhere Else")
        onClicked: section.signOutEverywhereElse()
    }
    Label {
        objectName: "devicesError"
        visible: section.error.length > 0
        text: section.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.red
        font.pixelSize: Brand.calloutSize
        Layout.fillWidth: true
    }
}
