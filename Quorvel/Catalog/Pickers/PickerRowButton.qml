import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One choosable row of the project and tag pickers: an icon column (a
// project dot or a symbol, 18 wide) and the text, a check mark when the row
// is the current choice, the highlight fill while it is highlighted. The
// pointer entering it highlights it (`picker.highlightRow`), a click chooses
// it (`picker.choose`).
Item {
    id: row

    required property var picker
    required property string rowId
    required property string kind
    required property string text
    required property string secondaryText
    required property string dotColor
    required property string symbol
    required property string help
    required property bool checked
    required property bool available
    required property int indent
    required property bool highlighted

    readonly property bool muted: kind === "noProject" || kind === "ignore"

    width: ListView.view ? ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin : implicitWidth
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    AbstractButton {
        id: button
        objectName: "row:" + row.rowId
        anchors.fill: parent
        enabled: row.available
        hoverEnabled: true
        leftPadding: 8 + row.indent
        rightPadding: 8
        topPadding: 5
        bottomPadding: 5
        Accessible.name: row.secondaryText.length > 0 ? row.text + " · " + row.secondaryText : row.text
        Accessible.selected: row.checked
        Accessible.onPressAction: AccessiblePress.click(button)
        ToolTip.visible: row.help.length > 0 && hovered
        ToolTip.text: row.help
        ToolTip.delay: 600
        onHoveredChanged: if (hovered) row.picker.highlightRow(row.rowId)
        onClicked: row.picker.choose(row.rowId)

        background: Rectangle {
            radius: 5
            color: row.highlighted ? Brand.selectionFill : "transparent"
        }

        contentItem: RowLayout {
            spacing: 8
            opacity: row.available ? 1 : 0.5

            RowLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 7

                Item {
                    visible: row.kind !== "task" && row.kind !== "tag"
                    implicitWidth: 18
                    implicitHeight: 16

                    ProjectDot {
                        anchors.centerIn: parent
                        visible: row.dotColor.length > 0
                        color: row.dotColor
                        size: 9
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        visible: row.symbol.length > 0
                        name: row.symbol
                        color: row.muted ? Brand.secondary : Brand.primary
                        size: 14
                    }
                }

                Label {
                    Layout.minimumWidth: 0
                    Layout.fillWidth: row.secondaryText.length === 0
                    text: row.text
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.bodySize
                    color: row.muted || row.kind === "task" ? Brand.secondary : Brand.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Label {
                    visible: row.secondaryText.length > 0
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: "· " + row.secondaryText
                    textFormat: Text.PlainText
                    font.pixelSize: Brand.bodySize
                    color: Brand.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            SymbolIcon {
                objectName: "checkmark"
                visible: row.checked
                name: "checkmark"
                color: Brand.brandText
                size: 12
            }
        }
    }
}
