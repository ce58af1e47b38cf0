import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// One row of the palette: a leading mark in an 18-point box (the split's
// dots, a project dot, a symbol in the tone's colour, or nothing), the title
// with its detail (two lines when stacked), then the meta text and a check
// mark at the trailing edge. The selected row lies on a faint fill. The row
// reports clicks and the pointer entering it; the view model decides.
Item {
    id: root

    required property string rowId
    required property string title
    required property string detail
    required property string tone
    required property string mark
    required property string symbol
    required property string color
    required property var parts
    required property string meta
    required property bool stacked
    required property bool checked
    required property string hint
    required property bool selected
    property var catalog: null

    signal clicked()
    signal entered()

    // The row's symbol when it is the leading mark, else none.
    readonly property string shownSymbol: mark === "symbol" ? symbol : ""
    readonly property color toneColor: tone === "blocked" ? Brand.red
                                       : tone === "warning" ? Brand.orange : Brand.secondary

    implicitHeight: Math.max(stacked ? 52 : 36, content.implicitHeight + (stacked ? 16 : 0))
    implicitWidth: content.implicitWidth + 20
    // One element for a screen reader: a button named by its texts (the
    // check mark read as "On"), its primary action's label as the hint (the
    // description), pressed as a click runs it. The chosen row is selected,
    // and checked as well, the form in which Qt's bridge carries it.
    Accessible.role: Accessible.Button
    Accessible.name: [title, detail, meta, checked ? "On" : ""].filter(t => t.length > 0).join(", ")
    Accessible.description: hint
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: root.clicked()

    Rectangle {
        objectName: "rowFill"
        anchors.fill: parent
        radius: 8
        color: root.selected ? Brand.selectionFill : "transparent"
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10

        Item {
            objectName: "markBox"
            visible: root.mark !== "none"
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignVCenter

            SplitDots {
                anchors.centerIn: parent
                visible: root.mark === "split"
                catalog: root.catalog
                parts: root.mark === "split" ? root.parts : []
                size: 9
            }
            ProjectDot {
                anchors.centerIn: parent
                visible: root.mark === "dot"
                color: root.color
                size: 9
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: root.mark === "symbol"
                name: root.shownSymbol.length > 0 ? root.shownSymbol : "xmark"
                size: 13
                color: root.toneColor
            }
        }

        GridLayout {
            objectName: "texts"
            // As wide as the texts need, narrower (cut short) when the row is.
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            columns: root.stacked ? 1 : 2
            rowSpacing: 2
            columnSpacing: 8

            Label {
                objectName: "rowTitle"
                Accessible.ignored: true
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: Brand.bodySize
                font.weight: root.stacked ? Font.Medium : Font.Normal
                color: Brand.primary
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth)
                Layout.alignment: Qt.AlignLeft | Qt.AlignBaseline
            }
            Label {
                objectName: "rowDetail"
                Accessible.ignored: true
                visible: root.detail.length > 0
                text: root.detail
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                color: root.toneColor
                maximumLineCount: root.stacked ? 2 : 1
                wrapMode: root.stacked ? Text.Wrap : Text.NoWrap
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth)
                Layout.alignment: Qt.AlignLeft | Qt.AlignBaseline
            }
        }

        Item {
            objectName: "rowSpacer"
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        Label {
            objectName: "rowMeta"
            Accessible.ignored: true
            visible: root.meta.length > 0
            text: root.meta
            textFormat: Text.PlainText
            font.pixelSize: Brand.calloutSize
            font.family: "DejaVu Sans"
            color: Brand.secondary
            Layout.alignment: Qt.AlignVCenter
        }

        SymbolIcon {
            objectName: "rowCheck"
            visible: root.checked
            name: "checkmark"
            size: 13
            color: Brand.brandText
            Layout.alignment: Qt.AlignVCenter
            Accessible.name: "On"
            Accessible.ignored: true
        }
    }

    MouseArea {
        objectName: "rowArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onEntered: root.entered()
    }
}
