import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's button box; its buttons are this style's buttons.
F.DialogButtonBox {
    delegate: Button { }
}
