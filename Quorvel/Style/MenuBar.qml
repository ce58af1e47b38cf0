import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's menu bar; its items are this style's menu bar items.
F.MenuBar {
    delegate: MenuBarItem { }
}
