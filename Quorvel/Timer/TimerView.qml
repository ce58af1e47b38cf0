import QtQuick
import QtQuick.Layouts
import Quorvel

// The Timer section: the day-review card, the timer bar (padded 20 / 16 / 8
// and drawn over the items below it, shadow included), the offer to read the
// agents' logs while it should show, and the entry list. `subtitle` names
// the running entry for the window's title.
Item {
    id: root

    required property Tracker tracker
    property string workspaceName
    readonly property string subtitle: screen.subtitle
    readonly property alias timerBar: bar
    // The least width of the screen: the timer bar's and its margins.
    readonly property real leastWidth: bar.leastWidth + 40

    objectName: "TimerView"

    TimerViewModel {
        id: screen
        tracker: root.tracker
        desktop: ScreenEnvironment.desktop
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ReviewCard {
            tracker: root.tracker
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
        }
        TimerBar {
            id: bar
            z: 1
            tracker: root.tracker
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 8
        }
        Loader {
            active: screen.showsAgentLogsOffer
            visible: active
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 8
            sourceComponent: AgentLogsOffer {}
        }
        EntryList {
            tracker: root.tracker
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
