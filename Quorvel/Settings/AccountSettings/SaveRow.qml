import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The footer of a form saved with one button: the form's error in red at
// the leading edge, the button at the trailing one. The button reads
// "Saving…" while the save runs and is enabled exactly when not saving and
// the form has changes.
RowLayout {
    id: root

    property string error
    property bool saving
    property bool changed
    property string label
    signal save()

    Layout.fillWidth: true

    Label {
        objectName: root.objectName + "Error"
        visible: root.error.length > 0
        text: root.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Brand.red
        font.pixelSize: Brand.calloutSize
        Layout.maximumWidth: root.width * 0.7
    }
    Item {
        Layout.fillWidth: true
    }
    BrandButton {
        objectName: root.objectName + "Button"
        text: root.saving ? qsTr("Saving…") : root.label
        enabled: !root.saving && root.changed
        onClicked: root.save()
    }
}
