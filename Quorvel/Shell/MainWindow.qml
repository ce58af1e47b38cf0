import QtQuick
import QtQuick.Controls
import Quorvel

ApplicationWindow {
    id: window
    objectName: "main"
    title: "Quorvel"
    width: 1100
    height: 720
    visible: true

    required property AppModel model

    RootView {
        anchors.fill: parent
        model: window.model
    }
}
