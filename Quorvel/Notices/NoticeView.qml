import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// One in-app notice: its text, its action button when it has one, and a
// dismiss button. Errors are marked in red.
Rectangle {
    id: root
    objectName: "NoticeView"

    required property var notice
    // Its action button, and its dismiss button.
    required property var perform
    required property var dismiss

    implicitWidth: Math.min(row.implicitWidth + 28, 560)
    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: palette.window
    border.width: 1
    border.color: Brand.separator

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 10

        SymbolIcon {
            name: root.notice.isError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
            color: root.notice.isError ? Brand.red : Brand.secondary
            size: 16
        }
        Label {
            objectName: "noticeText"
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            text: root.notice.text
            wrapMode: Text.Wrap
            color: Brand.primary
        }
        Button {
            objectName: "noticeAction"
            visible: root.notice.hasAction
            text: root.notice.actionTitle
            onClicked: root.perform()
        }
        ToolButton {
            objectName: "noticeDismiss"
            text: "✕"
            Accessible.name: qsTr("Dismiss")
            onClicked: root.dismiss()
        }
    }
}
