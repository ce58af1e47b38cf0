import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The main window's sidebar: the workspace switcher, the six sections in
// their three groups (the selection is the app model's section) and, on
// every section but Timer, the running timer at its foot.
Rectangle {
    id: root
    objectName: "sidebar"

    required property MainViewModel viewModel

    color: palette.window
    implicitWidth: 220

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        WorkspaceSwitcher {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 6
        }

        // Nine rows: a plain column, so every row exists while the sidebar does.
        Column {
            id: sections
            objectName: "sections"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Repeater {
                model: root.viewModel.sidebarRows

                ItemDelegate {
                    id: row
                    required property var modelData
                    readonly property bool heading: modelData.kind === "heading"
                    readonly property bool selected: !heading && modelData.rawValue === root.viewModel.sectionName
                    objectName: heading ? "heading:" + modelData.title : "section:" + modelData.rawValue
                    width: sections.width
                    height: heading ? 28 : 30
                    enabled: !heading
                    leftPadding: 18
                    topPadding: heading ? 10 : 0
                    // A group's title is a heading the keys pass by; a section's
                    // row is a list item that is chosen by pressing it.
                    // (Qt gives a delegate its own role: a heading's title
                    // label is the element.)
                    focusPolicy: heading ? Qt.NoFocus : Qt.StrongFocus
                    Accessible.ignored: heading
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.title
                    Accessible.selected: selected

                    background: Rectangle {
                        x: 8
                        width: parent.width - 16
                        height: parent.height
                        radius: 6
                        visible: row.selected
                        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.10)
                    }
                    // Symbols stay out of the control's deferred content item
                    // (Qt 6.4 keeps their textures past the engine there).
                    contentItem: Item {}
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: row.leftPadding
                        anchors.rightMargin: row.rightPadding
                        anchors.topMargin: row.topPadding
                        spacing: 8
                        SymbolIcon {
                            objectName: "sectionIcon"
                            visible: !row.heading
                            name: row.modelData.symbol
                            color: row.selected ? Brand.marigold : Brand.secondary
                            size: 15
                        }
                        Label {
                            Layout.fillWidth: true
                            Accessible.role: row.heading ? Accessible.Heading : Accessible.StaticText
                            Accessible.ignored: !row.heading
                            text: row.modelData.title
                            elide: Text.ElideRight
                            font.pixelSize: row.heading ? Brand.captionSize + 1 : Brand.bodySize
                            font.weight: row.heading || row.selected ? Font.DemiBold : Font.Normal
                            color: row.heading ? Brand.secondary : Brand.primary
                        }
                    }
                    onClicked: root.viewModel.selectSection(modelData.rawValue)
                }
            }
        }

        SidebarTimer {
            Layout.fillWidth: true
            Layout.margins: 10
            visible: root.viewModel.showsSidebarTimer && shown
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Brand.separator
    }
}
