import QtQuick
import QtQuick.Layouts
import Quorvel

// The timer screen: the timer bar (not built yet: its placeholder) above the
// list of the loaded weeks' entries.
Item {
    id: root

    required property AppModel model
    required property Desktop desktop
    required property QtObject tracker
    property string workspaceName

    objectName: "TimerView"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ViewPlaceholder {
            name: "TimerBar"
            detail: root.workspaceName
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.margins: 12
        }
        EntryList {
            model: root.model
            desktop: root.desktop
            tracker: root.tracker
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
