#pragma once

#include <QString>

#include <exception>

namespace QuorvelKit {

// The sentence a failure shows as: an APIError's or ConnectionError's own
// description, a store or decoding error's description, else the standard
// exception's text. Never throws.
QString errorDescription(std::exception_ptr error);

} // namespace QuorvelKit
