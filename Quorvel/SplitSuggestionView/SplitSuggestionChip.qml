import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The marker of a split the agents' work suggests for an entry; a click runs
// `action`. Built with the catalog, the user's time, the suggestion and the
// entry's start and stop.
Item {
    id: root

    required property var catalog
    required property var time
    required property var suggestion
    required property var start
    required property var stop
    required property var action
    property bool hovering: false
    property bool showsEvidence: false

    objectName: "SplitSuggestionChip"
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Button {
        id: button
        anchors.fill: parent
        flat: true
        padding: 2
        leftPadding: 7
        rightPadding: 7
        contentItem: RowLayout {
            spacing: 4
            SymbolIcon {
                name: "sparkles"
                size: 11
                color: Brand.brandText
            }
            Label {
                text: qsTr("Suggested split")
                font.pixelSize: Brand.captionSize
                color: Brand.brandText
            }
        }
        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, button.hovered ? 0.35 : 0.2)
        }
        onClicked: root.action()
    }
}
