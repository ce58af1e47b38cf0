import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The toolbar's sync status: the orange conflicts button (its popover holds
// the conflicts list), "Offline…", "Syncing…", or nothing.
Item {
    id: root
    objectName: "SyncStatus"

    readonly property alias statusModel: status

    implicitWidth: status.stateName === "conflicts" ? conflicts.implicitWidth
                 : status.stateName === "idle" ? 0 : label.implicitWidth
    implicitHeight: Math.max(conflicts.implicitHeight, label.implicitHeight)

    SyncStatusModel {
        id: status
        model: ScreenEnvironment.app
    }

    ToolButton {
        id: conflicts
        objectName: "conflictsButton"
        anchors.centerIn: parent
        visible: status.stateName === "conflicts"
        display: AbstractButton.TextBesideIcon
        text: status.text
        palette.buttonText: Brand.orange
        // Read by its text, the help as its description.
        Accessible.description: status.helpText
        implicitWidth: conflictsRow.implicitWidth + leftPadding + rightPadding
        contentItem: Item {}
        RowLayout {
            id: conflictsRow
            anchors.centerIn: parent
            spacing: 5
            SymbolIcon { name: "exclamationmark.arrow.triangle.2.circlepath"; color: Brand.orange; size: 14 }
            Label {
                Accessible.ignored: true
                text: conflicts.text
                color: Brand.orange
                font.pixelSize: Brand.bodySize
            }
        }
        ToolTip.visible: hovered
        ToolTip.text: status.helpText
        onClicked: status.reviewing = true

        Popup {
            id: popover
            objectName: "conflictsPopover"
            // Named as the button that opens it.
            Component.onCompleted: popover.contentItem.parent.Accessible.name = Qt.binding(() => conflicts.text)
            y: parent.height + 4
            x: (parent.width - width) / 2
            width: 520
            height: 380
            focus: true
            onClosed: status.reviewing = false
            Connections {
                target: status
                function onReviewingChanged() {
                    if (status.reviewing) popover.open()
                    else popover.close()
                }
            }
            // The conflicts' view (its file too) is made when the popover first opens, then kept.
            property bool made: false
            onAboutToShow: made = true
            contentItem: Loader {
                focus: true
                active: popover.made
                Component.onCompleted: setSource("qrc:/Quorvel/Timer/Editor/EntryConflicts.qml", {
                    tracker: Qt.binding(function() { return ScreenEnvironment.app.tracker }),
                    done: function() { status.reviewing = false }
                })
            }
        }
    }

    RowLayout {
        id: label
        objectName: "statusLabel"
        anchors.centerIn: parent
        visible: status.stateName === "offline" || status.stateName === "syncing"
        spacing: 5
        SymbolIcon {
            name: status.symbol
            color: Brand.secondary
            size: 14
        }
        Label {
            objectName: "statusText"
            text: status.text
            color: Brand.secondary
            font.pixelSize: Brand.bodySize
        }
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && status.helpText.length > 0
        ToolTip.text: status.helpText
    }
}
