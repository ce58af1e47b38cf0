/*
 * Holds the tray interface's out-of-line destructor and its meta-object code.
 */
#include "TrayIcon.h"

namespace QuorvelPlatform {

TrayIcon::~TrayIcon() = default;

} // namespace QuorvelPlatform

#include "moc_TrayIcon.cpp"
