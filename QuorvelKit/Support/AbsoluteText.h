#pragma once

#include <QString>
#include <QUrl>

namespace QuorvelKit {

// A server address's absolute text, the one form in which an address is a key:
// of the token store, of the user defaults ("account:", "ownServer",
// "cloudServer") and of the local store's file name. Fully encoded and taken as
// given, so "https://host" and "https://host/" are two keys.
inline QString absoluteText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

} // namespace QuorvelKit
