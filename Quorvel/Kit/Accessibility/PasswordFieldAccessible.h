#pragma once

namespace Quorvel {

// Qt 6.4's accessible text field reads its `text` property, so a password
// field's typed secret could be read back through the text interface. The
// app's own element serves every one-line field instead (the element is made
// with the field, before a view sets its echo mode): the same role, name,
// description, state and place, "password" while the field hides its text,
// and as its text only what the field shows (its `displayText`, masked in a
// password field). Installed once, before any window is made.
void installPasswordFieldAccessibility();

} // namespace Quorvel
