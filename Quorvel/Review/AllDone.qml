import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The banner at the top of the review once every item is answered, read as
// one element by its plain words (its label carries markup).
Item {
    id: root

    objectName: "AllDone"
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 20
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("All done.") + " " + qsTr("Everything here is answered. Undo works until you close the review.")

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.1)
        border.width: 1
        border.color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.35)
    }
    RowLayout {
        id: content
        x: 12
        y: 10
        width: root.width - 24
        spacing: 10
        SymbolIcon {
            name: "checkmark.circle.fill"
            size: 17
            color: Brand.brandText
        }
        Label {
            id: label
            objectName: "allDoneText"
            Accessible.ignored: true
            textFormat: Text.StyledText
            text: "<b>" + qsTr("All done.") + "</b> <font color=\"" + Brand.secondary + "\">"
                  + qsTr("Everything here is answered. Undo works until you close the review.") + "</font>"
            font.pixelSize: Brand.calloutSize
            color: Brand.primary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
