#pragma once

#include <exception>

namespace QuorvelTest {

// Whether a failure holds an E; false for no failure.
template <typename E>
bool failsWith(std::exception_ptr failure)
{
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace QuorvelTest
