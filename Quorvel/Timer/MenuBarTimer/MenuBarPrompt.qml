import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The look both prompts share: a rounded button padded 10 with "sparkles",
// the prompt's text (and an optional second line), a flexible space and a
// chevron; the whole rectangle takes clicks.
AbstractButton {
    id: prompt

    property string title: ""
    property string subtitle: ""
    property color fill: "transparent"
    property string help: ""

    padding: 10
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: prompt.subtitle.length > 0 ? prompt.title + ", " + prompt.subtitle : prompt.title
    Accessible.onPressAction: AccessiblePress.click(prompt)
    ToolTip.text: prompt.help
    ToolTip.visible: prompt.help.length > 0 && prompt.hovered
    ToolTip.delay: 600

    background: Rectangle {
        radius: 8
        color: prompt.fill
        opacity: prompt.down ? 0.8 : 1
    }

    contentItem: RowLayout {
        spacing: 8

        SymbolIcon {
            name: "sparkles"
            color: Brand.brandText
            size: Brand.calloutSize + 4
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true

            Label {
                objectName: "promptTitle"
                text: prompt.title
                textFormat: Text.PlainText
                font.pixelSize: Brand.calloutSize
                font.weight: Font.DemiBold
                color: Brand.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Label {
                visible: prompt.subtitle.length > 0
                text: prompt.subtitle
                textFormat: Text.PlainText
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        SymbolIcon {
            name: "chevron.right"
            color: Brand.secondary
            size: Brand.captionSize + 2
        }
    }
}
