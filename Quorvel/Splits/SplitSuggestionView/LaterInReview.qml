import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The last line of an offer card: the offer stays in today's review.
Label {
    objectName: "LaterInReview"
    text: "Also in today's review"
    font.pixelSize: Brand.captionSize
    color: Brand.tertiary
    topPadding: 2
}
