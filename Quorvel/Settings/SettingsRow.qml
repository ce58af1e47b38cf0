import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A labelled row of a grouped form: the label with an optional second line
// under it (secondary, or red), and the row's controls at its trailing edge.
RowLayout {
    id: root

    property string label
    // The row's label names the field it holds, as a form field's does (the
    // style's text fields read `fieldLabel`); a row without one leaves its
    // field to its placeholder.
    readonly property var fieldLabel: label.length > 0 ? label : undefined
    property string secondLine
    property bool secondLineIsError: false
    property bool secondLineIsCaption: false
    default property alias content: trailing.data

    Layout.fillWidth: true
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: false
        Layout.alignment: Qt.AlignVCenter
        spacing: 2

        Label {
            objectName: "rowLabel"
            visible: root.label.length > 0
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            objectName: "rowSecondLine"
            visible: root.secondLine.length > 0
            text: root.secondLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: root.secondLineIsError ? Brand.red : Brand.secondary
            font.pixelSize: root.secondLineIsCaption ? Brand.captionSize + 1 : Brand.calloutSize
            Layout.fillWidth: true
        }
    }

    RowLayout {
        id: trailing
        Layout.fillHeight: false
        Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
        spacing: 8
    }
}
