pragma Singleton
import QtQuick
import QtQuick.Templates as T

// A screen reader's press is a click, as Space is. Qt 6.4's own press action
// reaches no button built on the templates' AbstractButton (its attached
// accessible object takes the press and does nothing), so each such button
// hands its press here: `Accessible.onPressAction: AccessiblePress.click(button)`
// (the style's buttons and delegates, and every view's own button face). The
// steps are those of a click: a disabled button does nothing; a button with
// an enabled action triggers it (a checkable action toggles, and the button
// with it, and the action clicks the button); else a checkable button takes
// its next state (a checked one of an auto-exclusive set, a tab or a radio
// button, stays checked) and is clicked. A press handled here is the only
// one: Qt's own does not run as well.
QtObject {
    function click(button: T.AbstractButton) {
        if (!button || !button.enabled) return
        if (button.action && button.action.enabled) {
            button.action.trigger(button)
            return
        }
        if (button.checkable && !(button.checked && button.autoExclusive)) button.toggle()
        button.clicked()
    }
}
