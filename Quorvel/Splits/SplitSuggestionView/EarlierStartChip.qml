import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The capsule that offers to start the running timer when the agents began
// working, with nothing tracked in between; one click takes it.
Button {
    id: root

    required property var offer
    required property Tracker tracker
    readonly property EarlierStartChipModel model: earlier

    objectName: "EarlierStartChip"
    flat: true
    topPadding: 3
    bottomPadding: 3
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: earlier.help
    // Read by its title without the question mark, the help as its hint.
    Accessible.name: earlier.accessibleLabel
    Accessible.description: earlier.help

    EarlierStartChipModel {
        id: earlier
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
        offer: root.offer
    }

    contentItem: RowLayout {
        spacing: 5
        SymbolIcon {
            name: "sparkles"
            size: 11
            color: Brand.brandText
        }
        Label {
            visible: earlier.agentsText.length > 0
            text: earlier.agentsText
            textFormat: Text.PlainText
            color: Brand.secondary
            font.pixelSize: Brand.captionSize
            Accessible.ignored: true
            font.weight: Font.Medium
            elide: Text.ElideMiddle
            Layout.maximumWidth: 220
        }
        Label {
            visible: earlier.agentsText.length > 0
            text: "·"
            color: Brand.secondary
            font.pixelSize: Brand.captionSize
            Accessible.ignored: true
        }
        Label {
            text: earlier.title
            textFormat: Text.PlainText
            font.pixelSize: Brand.captionSize
            Accessible.ignored: true
            font.weight: Font.Medium
            font.family: "DejaVu Sans"
            elide: Text.ElideMiddle
            Layout.maximumWidth: 280
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.07)
    }
    onClicked: earlier.take()
}
