#pragma once

#include <QString>

#include <exception>

namespace QuorvelKit {

// The sentence a failure shows as: an APIError's or ConnectionError's own
// description, a store error's description, for an answer that does not
// read `unreadableAnswer` (the decoder's own words name keys and offsets and
// stay in the error for diagnosis), else the standard exception's text.
// Never throws.
QString errorDescription(std::exception_ptr error);

inline const QString unreadableAnswer =
    QStringLiteral("Quorvel sent an answer this app couldn't read. Please try again later.");

} // namespace QuorvelKit
