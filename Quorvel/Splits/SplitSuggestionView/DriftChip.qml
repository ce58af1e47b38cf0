import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The capsule beside the running entry whose split no longer matches the
// agents' work: the action as its face, and a menu with the statement, the
// action, "Review…" and "Not Now".
Button {
    id: root

    required property var offer
    required property Tracker tracker
    readonly property DriftChipModel model: drift

    objectName: "DriftChip"
    flat: true
    topPadding: 3
    bottomPadding: 3
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: true
    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: 600
    ToolTip.text: drift.help
    // Read by its action, the statement and question as its hint.
    Accessible.name: drift.actionTitle
    Accessible.description: drift.help

    DriftChipModel {
        id: drift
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
            text: drift.actionTitle
            textFormat: Text.PlainText
            Accessible.ignored: true
            font.pixelSize: Brand.captionSize
            font.weight: Font.Medium
            font.family: "DejaVu Sans"
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.07)
    }
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "driftMenu"
        y: root.height
        MenuItem {
            text: drift.statement
            enabled: false
        }
        MenuItem {
            objectName: "driftTake"
            text: drift.actionTitle
            onTriggered: drift.take()
        }
        MenuItem {
            objectName: "driftReview"
            text: "Review\u2026"
            onTriggered: drift.review()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "driftNotNow"
            text: "Not Now"
            onTriggered: drift.notNow()
        }
    }
}
