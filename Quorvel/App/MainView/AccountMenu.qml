import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The toolbar's account menu: the user's name and e-mail, the web app's
// pages and "Sign Out". Empty while nobody is signed in.
Item {
    id: root
    objectName: "AccountMenu"

    readonly property alias menuModel: account
    // The most the name takes in the toolbar and in the menu's title.
    readonly property int nameWidth: 220

    implicitWidth: account.shown ? button.implicitWidth : 0
    implicitHeight: button.implicitHeight

    AccountMenuModel {
        id: account
        model: ScreenEnvironment.app
    }

    ToolButton {
        id: button
        objectName: "accountButton"
        anchors.fill: parent
        visible: account.shown
        text: account.fullName
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Account")
        // Named by the user's name, by its help while the account has none.
        Accessible.name: account.fullName.length > 0 ? account.fullName : qsTr("Account")
        implicitWidth: accountRow.implicitWidth + leftPadding + rightPadding
        contentItem: Item {}
        RowLayout {
            id: accountRow
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon { name: "person.crop.circle"; color: Brand.primary; size: 16 }
            Label {
                objectName: "accountName"
                text: button.text
                font.pixelSize: Brand.bodySize
                color: Brand.primary
                // However long the name, the toolbar keeps its place.
                elide: Text.ElideRight
                Layout.maximumWidth: root.nameWidth
            }
        }
        onClicked: {
            // The menu (its items) is made when it first opens, then kept:
            // the window's first frame goes without it.
            if (!root.menu) root.menu = accountItems.createObject(button)
            root.menu.open()
        }
    }
    // The menu once made.
    property Menu menu: null
    Component {
        id: accountItems
        Menu {
            objectName: "accountItems"
            y: button.height
            // The popup's own element (its content's parent) is named by the button.
            Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => button.Accessible.name)
            MenuItem {
                enabled: false
                Accessible.name: [account.fullName, account.email].filter(t => t.length > 0).join(", ")
                contentItem: ColumnLayout {
                    spacing: 1
                    Label { objectName: "menuName"; text: account.fullName; font.weight: Font.DemiBold; color: Brand.primary; elide: Text.ElideRight; Layout.fillWidth: true; Layout.maximumWidth: root.nameWidth + 80 }
                    Label { text: account.email; color: Brand.secondary; font.pixelSize: Brand.calloutSize; elide: Text.ElideRight; Layout.fillWidth: true; Layout.maximumWidth: root.nameWidth + 80 }
                }
            }
            MenuSeparator {}
            MenuItem { objectName: "accountSettings"; text: qsTr("Account Settings…"); onTriggered: account.openWeb("account") }
            MenuItem {
                objectName: "workspaceSettings"
                text: qsTr("Workspace Settings…")
                visible: account.showsWorkspaceItems
                height: visible ? implicitHeight : 0
                onTriggered: account.openWeb("settings")
            }
            MenuItem {
                objectName: "team"
                text: qsTr("Team…")
                visible: account.showsWorkspaceItems
                height: visible ? implicitHeight : 0
                onTriggered: account.openWeb("team")
            }
            MenuItem { objectName: "openWeb"; text: qsTr("Open Quorvel on the Web"); onTriggered: account.openWeb("timer") }
            MenuSeparator {}
            MenuItem { objectName: "signOut"; text: qsTr("Sign Out"); onTriggered: account.signOut() }
        }
    }
}
