#pragma once

#include "BrowserOpener.h"

namespace QuorvelPlatform {

// The desktop's way: QDesktopServices::openUrl (the default browser through
// xdg-open or the portal).
class DesktopBrowserOpener final : public BrowserOpener {
public:
    bool open(const QUrl& url) override;
};

} // namespace QuorvelPlatform
