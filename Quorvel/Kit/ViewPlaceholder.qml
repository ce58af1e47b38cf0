import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// What a screen that is not built yet shows in its place: its name and one
// line about the state it was given.
Rectangle {
    id: root

    property string name: objectName
    property string detail

    implicitWidth: 320
    implicitHeight: 120
    color: "transparent"
    border.width: 1
    border.color: Brand.separator
    radius: 8

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 4
        Label {
            objectName: "placeholderName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.name
            font.pixelSize: Brand.bodySize + 2
            font.weight: Font.DemiBold
            color: Brand.primary
            elide: Text.ElideRight
        }
        Label {
            objectName: "placeholderDetail"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            text: root.detail
            font.pixelSize: Brand.calloutSize
            color: Brand.secondary
            elide: Text.ElideRight
        }
    }
}
