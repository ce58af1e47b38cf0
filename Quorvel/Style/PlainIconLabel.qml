import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl

// The icon and text of a button, a menu item or a delegate. The text is
// always plain: Qt's own icon label reads markup (an "<img src=a>" in a name
// crashes it, an image address makes it fetch), and names come from outside.
// Lays out as Qt's icon label does: icon beside or above the text, as the
// control's display asks, in the given alignment, mirrored with the control.
Item {
    id: label

    required property T.AbstractButton control
    property int alignment: Qt.AlignCenter
    property color color
    property real leftPadding: 0
    property real rightPadding: 0
    readonly property alias label: text

    readonly property bool showsIcon: control.display !== T.AbstractButton.TextOnly
        && (control.icon.name !== "" || control.icon.source.toString() !== "")
    readonly property bool showsText: control.display !== T.AbstractButton.IconOnly && control.text !== ""
    readonly property bool stacked: control.display === T.AbstractButton.TextUnderIcon
    readonly property real gap: showsIcon && showsText ? control.spacing : 0
    readonly property real iconWidth: showsIcon ? control.icon.width : 0
    readonly property real iconHeight: showsIcon ? control.icon.height : 0
    readonly property real textWidth: showsText ? text.implicitWidth : 0
    readonly property real textHeight: showsText ? text.implicitHeight : 0
    readonly property real availableWidth: Math.max(0, width - leftPadding - rightPadding)
    readonly property int horizontal: {
        const h = alignment & Qt.AlignHorizontal_Mask
        if (!control.mirrored) return h
        return h === Qt.AlignLeft ? Qt.AlignRight : h === Qt.AlignRight ? Qt.AlignLeft : h
    }
    readonly property real shownTextWidth: stacked ? Math.min(textWidth, availableWidth)
                                                   : Math.max(0, Math.min(textWidth, availableWidth - iconWidth - gap))
    readonly property real groupWidth: stacked ? Math.max(iconWidth, shownTextWidth) : iconWidth + gap + shownTextWidth
    readonly property real groupHeight: stacked ? iconHeight + gap + textHeight : Math.max(iconHeight, textHeight)
    readonly property real groupX: leftPadding + (horizontal === Qt.AlignLeft ? 0
                                                  : horizontal === Qt.AlignRight ? availableWidth - groupWidth
                                                  : (availableWidth - groupWidth) / 2)
    readonly property real groupY: (height - groupHeight) / 2

    implicitWidth: leftPadding + rightPadding + (stacked ? Math.max(iconWidth, textWidth) : iconWidth + gap + textWidth)
    implicitHeight: stacked ? iconHeight + gap + textHeight : Math.max(iconHeight, textHeight)

    IconImage {
        id: image
        visible: label.showsIcon
        name: label.control.icon.name
        source: label.control.icon.source
        color: label.control.icon.color
        width: label.iconWidth
        height: label.iconHeight
        sourceSize: Qt.size(label.control.icon.width, label.control.icon.height)
        fillMode: Image.PreserveAspectFit
        x: label.stacked ? label.groupX + (label.groupWidth - width) / 2
                         : label.control.mirrored ? label.groupX + label.groupWidth - width : label.groupX
        y: label.stacked ? label.groupY : label.groupY + (label.groupHeight - height) / 2
    }

    Text {
        id: text
        visible: label.showsText
        text: label.control.text
        textFormat: Text.PlainText
        font: label.control.font
        color: label.color
        elide: Text.ElideRight
        width: label.shownTextWidth
        x: label.stacked ? label.groupX + (label.groupWidth - width) / 2
                         : label.control.mirrored ? label.groupX : label.groupX + label.iconWidth + label.gap
        y: label.stacked ? label.groupY + label.iconHeight + label.gap : label.groupY + (label.groupHeight - height) / 2
    }
}
