import QtQuick
import Quorvel

// The offer to let the app read the agents' logs; the timer screen places it
// only while its model says it should show. Not drawn yet: it takes no room.
Item {
    id: root
    property Desktop desktop: null

    objectName: "AgentLogsOffer"
    implicitWidth: 0
    implicitHeight: 0
}
