/*
 * Rethrows a stored exception to find its type and turn it into a sentence; the handlers for
 * specific types precede std::exception because the first match wins.
 */
#include "Workspace/ErrorDescription.h"

#include "Coding/DecodingError.h"
#include "Connection/APIError.h"
#include "Store/LocalStore.h"

namespace QuorvelKit {

QString errorDescription(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined behaviour, so it gets an empty text here.
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const ConnectionError& e) {
        return e.errorDescription();
    } catch (const StoreError& e) {
        return e.description();
    } catch (const QuorvelAPI::DecodingError&) {
        return unreadableAnswer;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something went wrong. Please try again.");
    }
}

} // namespace QuorvelKit
