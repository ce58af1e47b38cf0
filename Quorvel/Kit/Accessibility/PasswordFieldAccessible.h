#pragma once

namespace Quorvel {

// Qt 6.4's accessible text field reads its `text` property, so a password
// field's typed secret could be read back through the text interface. The
// app's own interface serves every password field instead: the same role,
// name, state and place, and as its text only what the field shows (its
// masked `displayText`). Installed once, before any window is made.
void installPasswordFieldAccessibility();

} // namespace Quorvel
