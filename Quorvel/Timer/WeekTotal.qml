import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A week's header: the list's first, "This week" and its total, or an
// older loaded week's above its newest day (`week` its first day,
// "yyyy-MM-dd"). The total is redrawn every second while one of the week's
// entries runs, else hourly.
RowLayout {
    id: root

    required property EntryListModel listModel
    // Empty for this week.
    property string week: ""
    property string title: qsTr("This week")
    property bool running: listModel.weekRunning

    objectName: week.length > 0 ? "WeekTotal:" + week : "WeekTotal"
    spacing: 8

    Ticker {
        id: ticker
        fast: root.running
    }

    Label {
        objectName: "weekTitle"
        text: root.title
        font.pixelSize: Brand.bodySize + 2
        font.weight: Font.Bold
        color: Brand.primary
        Layout.topMargin: 6
        Layout.bottomMargin: 6
    }
    Item {
        Layout.fillWidth: true
    }
    Label {
        text: qsTr("Total ")
        font.family: "DejaVu Sans"
        font.pixelSize: Brand.bodySize
        color: Brand.secondary
    }
    Label {
        objectName: "weekTotal"
        text: (ticker.tick, root.listModel.revision,
               root.week.length > 0 ? root.listModel.weekTotalOf(root.week) : root.listModel.weekTotal())
        font.family: "DejaVu Sans"
        font.pixelSize: Brand.bodySize
        font.weight: Font.DemiBold
        color: Brand.primary
    }
}
