import QtQuick
import QtQuick.Controls.impl
import QtQuick.Controls.Fusion as F
import QtQuick.Controls.Fusion.impl as FImpl
import QtQuick.Templates as T

// Fusion's MenuItem, its text drawn plain (see PlainIconLabel). Only a
// checkable item makes its check box, and only a submenu's item its arrow:
// the menus are made with their windows, and most items are neither. A menu
// item whose press action chooses it as a click does (Qt 6.4 gives a menu
// item only the focus action): its action triggered, else its own `clicked`,
// either of which triggers the item and closes its menu.
F.MenuItem {
    id: control

    Accessible.role: Accessible.MenuItem
    Accessible.name: control.text
    Accessible.onPressAction: AccessiblePress.click(control)

    contentItem: PlainIconLabel {
        control: control
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        alignment: Qt.AlignLeft
        color: control.down || control.highlighted ? F.Fusion.highlightedText(control.palette) : control.palette.text
    }

    arrow: Loader {
        x: control.mirrored ? control.padding : control.width - width - control.padding
        y: control.topPadding + (control.availableHeight - height) / 2
        active: control.subMenu !== null
        sourceComponent: ColorImage {
            width: 20
            rotation: control.mirrored ? 90 : -90
            color: control.down || control.hovered || control.highlighted ? F.Fusion.highlightedText(control.palette) : control.palette.text
            source: "qrc:/qt-project.org/imports/QtQuick/Controls/Fusion/images/arrow.png"
            fillMode: Image.Pad
        }
    }

    indicator: Loader {
        id: indicatorLoader
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        active: control.checkable
        sourceComponent: FImpl.CheckIndicator {
            // Its own `control` would shadow the item's id here.
            control: indicatorLoader.parent
        }
    }
}
