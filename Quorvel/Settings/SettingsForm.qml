import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The grouped form of a settings tab: its sections one under the other,
// scrolling when they are taller than the tab.
ScrollView {
    id: root

    default property alias sections: column.data
    readonly property real margin: 20

    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        id: column
        x: root.margin
        width: root.availableWidth - 2 * root.margin
        spacing: 18

        Item {
            Layout.preferredHeight: root.margin - column.spacing
        }
    }
}
