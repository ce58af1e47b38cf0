#pragma once

#include "Client/HTTPBody.h"
#include "Client/HTTPTypes.h"

#include <QString>
#include <QUrl>

#include <any>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace QuorvelAPI {

// The one error that a call throws. What it holds depends on the stage that
// failed: building the request leaves request, body and base URL absent;
// a middleware or the transport leaves the response absent.
class ClientCallError : public std::exception {
public:
    QString operationID;
    std::any input;                          // the operation's Input
    std::optional<HTTPRequest> request;
    std::optional<QByteArray> requestBody;
    std::optional<QUrl> baseURL;
    std::optional<HTTPResponse> response;
    std::shared_ptr<HTTPBody> responseBody;  // null when none arrived
    QString causeDescription;
    std::exception_ptr underlyingError;

    const char* what() const noexcept override;

    // The underlying error as `E`, when it is one.
    template <typename E>
    const E* underlying() const
    {
        if (!underlyingError) return nullptr;
        try {
            std::rethrow_exception(underlyingError);
        } catch (const E& e) {
            // The exception object lives as long as the exception_ptr.
            return &e;
        } catch (...) {
            return nullptr;
        }
    }

private:
    mutable std::string m_what;
};

} // namespace QuorvelAPI
