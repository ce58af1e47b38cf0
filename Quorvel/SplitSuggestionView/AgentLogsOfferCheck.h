#pragma once

namespace Quorvel {

class DesktopSettings;

// Whether the timer screen offers to read the agents' logs.
namespace AgentLogsOffer {

// While the user has not answered and some agent's log folder exists; the
// folders are not looked for yet, so it never shows.
bool shouldShow(const DesktopSettings* settings);

} // namespace AgentLogsOffer

} // namespace Quorvel
