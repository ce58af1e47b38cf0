#pragma once

#include <QUrl>

namespace QuorvelPlatform {

// Opens an address in the user's browser. False when the desktop refused
// (no browser, no handler for the scheme).
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

} // namespace QuorvelPlatform
