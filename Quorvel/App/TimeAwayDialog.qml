import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The question about time away: a small window of its own, above the other
// windows, shown exactly while the prompt is. The three answers stand in a
// row with "Keep It" last as the default (Return); Escape and closing the
// window keep the time too.
ApplicationWindow {
    id: root

    required property TimeAwayPrompt prompt

    objectName: "timeAwayDialog"
    title: "Quorvel"
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    width: 460
    height: (content ? content.implicitHeight : 0) + 40
    minimumWidth: 460
    maximumWidth: 460
    minimumHeight: height
    maximumHeight: height
    visible: prompt?.shown ?? false

    onClosing: prompt.close()
    onVisibleChanged: if (visible) { keepButton.forceActiveFocus(); requestActivate() }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: root.prompt.close()
    }

    ColumnLayout {
        id: content
        x: 20
        y: 20
        width: 420
        spacing: 14

        RowLayout {
            spacing: 14
            Layout.fillWidth: true

            LogoMark {
                size: 44
                Layout.alignment: Qt.AlignTop
            }

            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true

                Label {
                    objectName: "message"
                    text: root.prompt?.message ?? ""
                    font.pixelSize: Brand.bodySize + 1
                    font.weight: Font.DemiBold
                    color: Brand.primary
                    wrapMode: Text.Wrap
                    Layout.preferredWidth: 362
                }
                Label {
                    objectName: "informative"
                    text: root.prompt?.informative ?? ""
                    font.pixelSize: Brand.bodySize
                    color: Brand.primary
                    wrapMode: Text.Wrap
                    Layout.preferredWidth: 362
                }
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            Item { Layout.fillWidth: true }

            Button {
                objectName: "discardAndContinue"
                text: root.prompt?.discardAndContinueTitle ?? ""
                font.pixelSize: Brand.bodySize
                onClicked: root.prompt.discardAndContinue()
            }
            Button {
                objectName: "discard"
                text: root.prompt?.discardTitle ?? ""
                font.pixelSize: Brand.bodySize
                onClicked: root.prompt.discard()
            }
            BrandButton {
                id: keepButton
                objectName: "keep"
                text: root.prompt?.keepTitle ?? ""
                focus: true
                onClicked: root.prompt.keep()
                Keys.onReturnPressed: root.prompt.keep()
                Keys.onEnterPressed: root.prompt.keep()
            }
        }
    }
}
