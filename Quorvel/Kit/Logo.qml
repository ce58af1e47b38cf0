import QtQuick
import Quorvel

// The full logo at the height it is given: the mark and the product name
// beside it; the width follows from the height. One image for
// accessibility, named "Quorvel".
Item {
    id: root

    implicitHeight: 32
    implicitWidth: row.implicitWidth
    Accessible.role: Accessible.Graphic
    Accessible.name: "Quorvel"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.height * 0.25

        LogoMark {
            size: root.height
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Quorvel"
            font.pixelSize: Math.max(1, root.height * 0.62)
            font.weight: Font.Bold
            color: Brand.primary
            Accessible.ignored: true
        }
    }
}
