import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The summary's breakdown: a header (the grouping, "Expand all" or
// "Collapse all" when any group has sub-groups, "Duration", "Share" and,
// with money, "Amount"), then each group with its disclosure, dot, name,
// detail, duration, share bar and percent, its sub-groups while open, and
// a separator after every group. The table makes its own GroupTableModel,
// so the open groups stay while it is on screen.
ColumnLayout {
    id: root
    objectName: "GroupTable"

    required property Tracker tracker
    required property QtObject reportsState
    readonly property GroupTableModel table: tableModel

    spacing: 0

    GroupTableModel {
        id: tableModel
        tracker: root.tracker
        reportsState: root.reportsState
    }

    RowLayout {
        objectName: "groupTableHeader"
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        spacing: 8
        Text {
            textFormat: Text.PlainText
            text: tableModel.groupingTitle
            font.pixelSize: Brand.captionSize
            font.weight: Font.Medium
            color: Brand.secondary
        }
        BrandLinkButton {
            objectName: "expandAll"
            visible: tableModel.hasSubGroups
            text: tableModel.expandTitle
            font.pixelSize: Brand.captionSize
            onClicked: tableModel.expandOrCollapseAll()
        }
        Item { Layout.fillWidth: true }
        HeaderText { text: qsTr("Duration"); Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight }
        HeaderText { text: qsTr("Share"); Layout.preferredWidth: 150; Layout.leftMargin: 12 }
        HeaderText {
            objectName: "amountHeader"
            visible: tableModel.showMoney
            text: qsTr("Amount")
            Layout.preferredWidth: 100
            horizontalAlignment: Text.AlignRight
        }
    }
    Separator {}

    Repeater {
        model: tableModel.rows
        delegate: ColumnLayout {
            id: line
            required property string key
            required property bool isSub
            required property string name
            required property string detail
            required property bool isNone
            required property string color
            required property string duration
            required property real share
            required property string percent
            required property string amount
            required property bool expandable
            required property bool open
            required property string disclosureLabel
            required property bool endsGroup

            objectName: (isSub ? "subRow-" : "groupRow-") + key
            Layout.fillWidth: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 7
                Layout.bottomMargin: 7
                spacing: 8
                Accessible.role: Accessible.Row
                Accessible.name: line.name + ", " + line.duration + ", " + line.percent

                Item {
                    visible: line.isSub
                    implicitWidth: 29
                    implicitHeight: 1
                }
                ToolButton {
                    objectName: "disclosure"
                    visible: !line.isSub
                    enabled: line.expandable
                    opacity: line.expandable ? 1 : 0
                    flat: true
                    padding: 0
                    implicitWidth: 12
                    implicitHeight: 16
                    background: Item {}
                    Accessible.name: line.disclosureLabel
                    contentItem: SymbolIcon {
                        name: "chevron.right"
                        size: 10
                        color: Brand.secondary
                        rotation: line.open ? 90 : 0
                    }
                    onClicked: tableModel.toggle(line.key)
                }
                Rectangle {
                    visible: !line.isSub
                    implicitWidth: 9
                    implicitHeight: 9
                    radius: 4.5
                    color: line.color === "none"
                           ? Qt.rgba(Brand.secondary.r, Brand.secondary.g, Brand.secondary.b, 0.5)
                           : Brand.fromHex(line.color)
                }
                Text {
                    objectName: "groupName"
                    Layout.maximumWidth: implicitWidth
                    text: line.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: line.isSub ? Brand.calloutSize : Brand.bodySize
                    color: line.isNone ? Brand.secondary : Brand.primary
                }
                Text {
                    visible: line.detail.length > 0
                    Layout.maximumWidth: implicitWidth
                    text: line.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: line.isSub ? Brand.calloutSize : Brand.bodySize
                    color: Brand.secondary
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Text {
                    textFormat: Text.PlainText
                    Layout.preferredWidth: 90
                    horizontalAlignment: Text.AlignRight
                    text: line.duration
                    font.family: "DejaVu Sans"
                    font.pixelSize: line.isSub ? Brand.calloutSize : Brand.bodySize
                    color: Brand.primary
                }
                RowLayout {
                    Layout.preferredWidth: 150
                    Layout.maximumWidth: 150
                    Layout.leftMargin: 12
                    spacing: 8
                    Item {
                        id: barTrack
                        Layout.fillWidth: true
                        implicitHeight: 6
                        Rectangle {
                            objectName: "shareBar"
                            height: 6
                            radius: 3
                            width: barTrack.width * line.share
                            color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b,
                                           line.isSub ? 0.25 : 0.55)
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "sharePercent"
                        Layout.preferredWidth: 40
                        horizontalAlignment: Text.AlignRight
                        text: line.percent
                        font.family: "DejaVu Sans"
                        font.pixelSize: Brand.captionSize
                        color: Brand.secondary
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    visible: tableModel.showMoney
                    Layout.preferredWidth: 100
                    horizontalAlignment: Text.AlignRight
                    text: line.amount
                    font.family: "DejaVu Sans"
                    font.pixelSize: line.isSub ? Brand.calloutSize : Brand.bodySize
                    color: Brand.primary
                }
            }
            Separator { visible: line.endsGroup }
        }
    }

    component HeaderText: Text {
        textFormat: Text.PlainText
        font.pixelSize: Brand.captionSize
        font.weight: Font.Medium
        color: Brand.secondary
    }
    component Separator: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Brand.separator
    }
}
