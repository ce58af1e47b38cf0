import QtQuick
import QtQuick.Controls.Fusion as F

// Fusion's Label, plain text unless a view says otherwise (and only views on
// the styled-text allow-list may, escaping every outside piece).
F.Label {
    textFormat: Text.PlainText
}
