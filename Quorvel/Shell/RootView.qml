import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The window's content: a sidebar and the detail area beside it.
Item {
    id: root

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: sidebar
            objectName: "sidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: 220
            color: palette.alternateBase
        }

        Rectangle {
            objectName: "detail"
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: palette.base
        }
    }
}
