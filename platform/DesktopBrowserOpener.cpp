/*
 * Hands the address to Qt's desktop services and returns their verdict.
 */
#include "DesktopBrowserOpener.h"

#include <QDesktopServices>

namespace QuorvelPlatform {

bool DesktopBrowserOpener::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace QuorvelPlatform
