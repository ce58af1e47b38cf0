import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The signed-in window's content: the sidebar and the detail column beside it.
Item {
    id: root
    objectName: "MainView"

    required property AppModel model

    implicitWidth: 900
    implicitHeight: 560

    SplitView {
        anchors.fill: parent

        Rectangle {
            id: sidebar
            objectName: "sidebar"
            SplitView.minimumWidth: 200
            SplitView.preferredWidth: 220
            SplitView.maximumWidth: 300
            color: palette.alternateBase
        }

        Rectangle {
            objectName: "detail"
            SplitView.fillWidth: true
            color: palette.base
        }
    }
}
