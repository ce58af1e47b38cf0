import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// A day's header in the entry list: its title ("Today", "Yesterday" or the
// date), the way into its review when it has items to review, and its total,
// redrawn every second while one of its entries runs, else hourly. The title
// is worked out when the header is drawn. Above the newest day of an older
// week stands that week's header.
Item {
    id: root

    required property EntryListModel listModel
    required property string section
    readonly property var info: (listModel.revision, listModel.dayInfo(section))

    objectName: "DayHeader:" + section
    readonly property bool opensWeek: (info.weekTitle ?? "").length > 0
    implicitWidth: row.implicitWidth + 26
    implicitHeight: row.implicitHeight + 14 + (opensWeek ? weekHeader.implicitHeight + 18 : 0)

    Ticker {
        id: ticker
        fast: root.info.running === true
    }

    Loader {
        id: weekHeader
        active: root.opensWeek
        visible: active
        anchors.left: parent.left
        anchors.right: parent.right
        // The edges of this week's header.
        anchors.leftMargin: 14
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 12
        sourceComponent: WeekTotal {
            listModel: root.listModel
            week: root.info.week ?? ""
            title: root.info.weekTitle ?? ""
            running: root.info.weekRunning === true
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        // The rows' edges: the title over their descriptions, the total
        // ending where a row's Continue button does.
        anchors.leftMargin: 14
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        spacing: 8

        Label {
            objectName: "dayTitle"
            text: root.info.title ?? ""
            font.pixelSize: Brand.calloutSize
            font.weight: Font.DemiBold
            color: Brand.primary
        }
        ReviewDayButton {
            visible: (root.info.toReview ?? 0) > 0
            count: root.info.toReview ?? 0
            scope: ({ days: [root.section] })
        }
        Item {
            Layout.fillWidth: true
        }
        Label {
            objectName: "dayTotal"
            text: (ticker.tick, root.listModel.revision, root.listModel.dayTotal(root.section))
            font.family: "DejaVu Sans"
            font.pixelSize: Brand.calloutSize
            font.weight: Font.DemiBold
            color: Brand.primary
        }
    }
}
