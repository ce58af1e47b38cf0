#pragma once

namespace Quorvel {

// Makes the user's icon theme reachable for the views' symbols. Without a
// platform theme (offscreen, or a desktop without one) QIcon::themeName() is
// empty: then the "icons" folders of the generic data locations join the
// theme search path and the theme is "Adwaita". A theme the platform already
// set is kept. Called by useStandardStyle().
void useIconTheme();

} // namespace Quorvel
