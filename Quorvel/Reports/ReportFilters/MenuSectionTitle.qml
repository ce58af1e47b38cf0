import QtQuick
import QtQuick.Controls
import Quorvel.Style
import Quorvel

// The title of a run of items in a menu: small secondary text that takes
// no clicks.
MenuItem {
    enabled: false
    font.pixelSize: Brand.captionSize
    font.weight: Font.DemiBold
    height: implicitHeight - 6
}
