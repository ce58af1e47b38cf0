import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The tray panel: the running entry's description and clock, or a status
// line, and "Open Quorvel". 320 wide; its height follows its content.
Pane {
    id: panel
    objectName: "MenuBarPanel"

    required property AppModel model
    required property Desktop desktop
    // Told after "Open Quorvel", so the panel's window can close.
    signal opened()

    width: 320
    padding: 14

    MenuBarPanelModel {
        id: panelModel
        model: panel.model
        desktop: panel.desktop
    }

    ColumnLayout {
        width: parent.width
        spacing: 12

        ColumnLayout {
            visible: panelModel.isRunning
            spacing: 4
            Layout.fillWidth: true

            Label {
                objectName: "description"
                text: panelModel.description
                font.pixelSize: Brand.bodySize
                font.weight: Font.DemiBold
                color: panelModel.hasDescription ? Brand.primary : Brand.secondary
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "clock"
                text: panelModel.clock
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: Brand.primary
            }
        }

        Label {
            objectName: "status"
            visible: !panelModel.isRunning
            text: panelModel.statusText
            color: Brand.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Rectangle {
            color: Brand.separator
            implicitHeight: 1
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "openQuorvel"
                text: qsTr("Open Quorvel")
                flat: true
                onClicked: {
                    panelModel.openMainWindow()
                    panel.opened()
                }
            }
            Item { Layout.fillWidth: true }
        }
    }
}
