import QtQuick
import QtQuick.Controls
import Quorvel.Style

// A time of day in half-hour steps. The choices come from the model; a
// stored value that is none of them shows no row (`currentIndex` -1) and is
// written only when the user chooses one (`chosen`).
ComboBox {
    id: root

    property string label
    required property var choices
    required property int chosenIndex
    signal chosen(int index)

    model: root.choices
    textRole: "text"
    currentIndex: root.chosenIndex
    Accessible.name: root.label
    implicitContentWidthPolicy: ComboBox.WidestText
    onActivated: (i) => {
        root.chosen(i)
        root.currentIndex = Qt.binding(() => root.chosenIndex)
    }
}
