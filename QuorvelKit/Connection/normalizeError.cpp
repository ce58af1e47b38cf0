/*
 * Sorts a failure by rethrowing it and catching by type, because an exception_ptr cannot be
 * inspected directly.
 */
#include "Connection/normalizeError.h"

#include "Client/ClientCallError.h"
#include "Client/URLLoadingTransport.h"
#include "Connection/APIError.h"

namespace QuorvelKit {

std::exception_ptr normalizeError(std::exception_ptr error)
{
    if (!error) return error;
    try {
        std::rethrow_exception(error);
    } catch (const APIError&) {
        return error;
    } catch (const ConnectionError&) {
        return error;
    } catch (const QuorvelAPI::ClientCallError& e) {
        // Recursion goes down one level per nested call error and stops at one without an
        // underlying error, which is returned itself.
        return e.underlyingError ? normalizeError(e.underlyingError) : error;
    } catch (const QuorvelAPI::NetworkError& e) {
        return std::make_exception_ptr(ConnectionError(e.description()));
    } catch (...) {
        return error;
    }
}

} // namespace QuorvelKit
