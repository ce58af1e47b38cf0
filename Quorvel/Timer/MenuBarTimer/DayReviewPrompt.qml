import QtQuick
import Quorvel

// Today has review items: "Today: 3 to review"; a click opens the review of
// the day the prompt was drawn for.
MenuBarPrompt {
    id: prompt
    objectName: "DayReviewPrompt"

    required property MenuBarPanelModel panelModel

    title: prompt.panelModel.dayReviewTitle
    fill: Qt.rgba(Brand.primary.r, Brand.primary.g, Brand.primary.b, 0.05)
    help: qsTr("Splits and agent time nobody tracked today, in one place")
    onClicked: prompt.panelModel.openDayReview()
}
