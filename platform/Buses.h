#pragma once

namespace QuorvelPlatform {

// Starts connecting to the session and system buses on a worker and returns
// at once. The first views ask, on the main thread, whether an assistive
// tool listens (Qt's accessibility bridge connects to the session bus), and
// the network backend connects to the system bus; connecting can take a
// while (where no session bus runs, the bus library first tries to launch
// one). Both then find their connection made, or failed: Qt does not try a
// bus again.
void connectBusesAhead();

} // namespace QuorvelPlatform
