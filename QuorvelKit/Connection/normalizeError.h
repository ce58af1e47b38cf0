#pragma once

#include <exception>

namespace QuorvelKit {

// What the app's callers make of any failure of a server call: call errors
// are unwrapped to their underlying error (all the way down), network
// failures become ConnectionError, APIError, ConnectionError and everything
// else pass unchanged. Idempotent; never throws.
std::exception_ptr normalizeError(std::exception_ptr error);

} // namespace QuorvelKit
