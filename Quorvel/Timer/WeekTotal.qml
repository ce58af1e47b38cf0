import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The list's first header: "This week" and the week's total, redrawn every
// second while one of the week's entries runs, else hourly.
RowLayout {
    id: root

    required property EntryListModel listModel

    objectName: "WeekTotal"
    spacing: 8

    Ticker {
        id: ticker
        fast: root.listModel.weekRunning
    }

    Label {
        text: qsTr("This week")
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
        text: (ticker.tick, root.listModel.revision, root.listModel.weekTotal())
        font.family: "DejaVu Sans"
        font.pixelSize: Brand.bodySize
        font.weight: Font.DemiBold
        color: Brand.primary
    }
}
