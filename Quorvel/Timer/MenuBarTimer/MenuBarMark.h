#pragma once

class QIcon;

namespace Quorvel {

// The tray item's icon: the app's "MenuBarMark", with a small "✦" painted
// into its top right corner when something waits for review. Needs a GUI
// application.
QIcon menuBarIcon(bool marked);

} // namespace Quorvel
