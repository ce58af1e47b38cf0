import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's menu; items made from actions are this style's menu items.
F.Menu {
    delegate: MenuItem { }
}
