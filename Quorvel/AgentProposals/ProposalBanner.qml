import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// Across the top of the main window's sections while proposals wait in the
// open workspace: who proposed what, and "Review…". Takes no room otherwise.
Rectangle {
    id: root
    objectName: "ProposalBanner"

    readonly property alias bannerModel: bannerModel

    ProposalBannerModel {
        id: bannerModel
        model: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
    }

    visible: bannerModel.shown
    implicitHeight: visible ? Math.max(message.implicitHeight, review.implicitHeight) + 18 : 0
    color: Qt.rgba(Brand.marigold.r, Brand.marigold.g, Brand.marigold.b, 0.1)
    Accessible.role: Accessible.StaticText
    Accessible.name: bannerModel.headline + bannerModel.detail

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 10

        SymbolIcon {
            name: "sparkles"
            color: Brand.brandText
            size: 14
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            id: message
            objectName: "bannerText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            font.pixelSize: Brand.calloutSize
            color: Brand.primary
            text: bannerModel.message
            Accessible.ignored: true
        }
        BrandButton {
            id: review
            objectName: "bannerReview"
            controlSize: "small"
            text: qsTr("Review…")
            font.pixelSize: Brand.calloutSize
            Layout.alignment: Qt.AlignVCenter
            onClicked: bannerModel.review()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Brand.separator
    }
}
