#pragma once

#include "Client/ClientTransport.h"
#include "Client/OperationDescriptor.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelAPI {

// A media type as received: type, subtype and parameters in order.
struct MediaType {
    QString type;
    QString subtype;
    std::vector<std::pair<QString, QString>> parameters;

    // "type/subtype" then each parameter as "; name=value".
    QString text() const;
    bool isWildcard() const { return type == QLatin1String("*") || subtype == QLatin1String("*"); }

    // No value when the text is not "type/subtype" with optional parameters.
    static std::optional<MediaType> parse(QStringView text);
};

// Chooses among a status's allowed types: no received type or a wildcard
// gives the first; otherwise the one whose type and subtype match without
// regard to case. Throws UnexpectedContentTypeError when none matches.
ContentType chooseContentType(const std::optional<MediaType>& received, std::span<const ContentType> allowed);

// A response read up to the point where the operation's typed output takes
// over: the documented status found, its content type chosen, a JSON body
// collected.
struct ReadResponse {
    HTTPResponse response;
    std::shared_ptr<HTTPBody> body;
    const DocumentedStatus* documented = nullptr;  // null: undocumented
    std::optional<ContentType> contentType;        // for a status with content
    QByteArray bytes;                              // the collected JSON body
};

// Throws the frame's errors (content type, missing body) and the body
// stream's errors.
// The most a JSON or problem body may hold: a larger one (announced or as it
// arrives) fails the call with a DecodingError naming the limit, and its
// reading stops there.
constexpr qint64 jsonBodyLimit = 32 * 1024 * 1024;

QCoro::Task<ReadResponse> readResponse(const OperationDescriptor* operation, ResponseWithBody response);

} // namespace QuorvelAPI
