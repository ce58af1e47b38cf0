#pragma once

namespace Quorvel {

// Makes the views' symbols independent of the desktop session. The "icons"
// folders of the generic data locations join the theme search path, and
// Adwaita (installed with the app's dependencies) is the fallback theme: a
// symbol the user's theme lacks (a bare window manager's theme is "hicolor",
// which has almost none) comes from Adwaita by name, while the user's theme
// still draws the symbols it has. Without any theme (offscreen) the theme is
// Adwaita. Called by useStandardStyle().
void useIconTheme();

} // namespace Quorvel
