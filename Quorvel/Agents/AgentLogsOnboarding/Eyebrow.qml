import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// A small upper-case label above a heading, in the brand's text colour.
Item {
    id: root
    required property string text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Label {
        id: label
        objectName: "eyebrowLabel"
        anchors.fill: parent
        text: OnboardingText.upperCased(root.text)
        textFormat: Text.PlainText
        color: Brand.brandText
        font.pixelSize: Brand.captionSize + 1
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
    }
}
