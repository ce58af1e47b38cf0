import QtQuick
import Quorvel

// The day-review card at the top of the timer screen. Given the tracker (the
// desktop controller from its host). Its content is not drawn yet: it shows
// nothing and takes no room.
Item {
    id: root

    required property QtObject tracker
    property Desktop desktop: null

    objectName: "ReviewCard"
    implicitWidth: 0
    implicitHeight: 0
    visible: false
}
