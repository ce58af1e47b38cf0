import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A message about a whole form ("error") or a notice ("notice"): the
// symbol and the text, wrapping, padded by 10 on a tinted rounded
// rectangle that takes the full width it is given.
Rectangle {
    id: root

    required property string text
    property string kind: "error"
    readonly property bool isError: kind === "error"

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: isError ? Qt.rgba(Brand.red.r, Brand.red.g, Brand.red.b, 0.1)
                   : Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.05)
    // An error is an alert (screen readers announce it as it shows); the
    // banner is one element, its message read as its name.
    Accessible.role: isError ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: root.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: (message.font.pixelSize * 1.2 - size) / 2
            name: root.isError ? "exclamationmark.triangle.fill" : "info.circle.fill"
            color: root.isError ? Brand.red : Brand.secondary
            size: 14
        }

        Label {
            id: message
            objectName: "message"
            Layout.fillWidth: true
            text: root.text
            font.pixelSize: Brand.calloutSize
            color: Brand.primary
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
