#pragma once

namespace Quorvel {

// Makes the user's icon theme reachable for the views' symbols: the "icons"
// folders of the generic data locations join the theme search path, and a
// theme the platform set is kept when it has the symbolic icons (it holds
// `symbolProbe`). Otherwise (offscreen, a bare X session whose generic theme
// is "hicolor", which draws none of them) the theme is "Adwaita". Called by
// useStandardStyle().
void useIconTheme();

// A symbolic icon that every theme drawing the symbols has: the check mark.
inline constexpr const char* symbolProbe = "object-select-symbolic";

} // namespace Quorvel
