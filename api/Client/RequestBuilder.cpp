/*
 * Turns an operation's descriptor and the parts of one call into a request with a relative path,
 * header fields and an optional JSON body. The path template is filled first and the query added
 * behind it, both through the same percent-escaping, so a value cannot bring in a separator of its
 * own. Values that cannot be sent correctly throw before anything is returned.
 */
#include "Client/RequestBuilder.h"

#include "Client/ClientErrors.h"
#include "Coding/LenientISO8601DateTranscoder.h"

#include <cmath>

namespace QuorvelAPI {

QByteArray methodName(HTTPMethod method)
{
    switch (method) {
    case HTTPMethod::get: return "GET";
    case HTTPMethod::post: return "POST";
    case HTTPMethod::put: return "PUT";
    case HTTPMethod::delete_: return "DELETE";
    }
    return "GET";
}

QByteArray escapeComponent(QStringView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Room for the worst case, in which every byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // A plain char may be signed; a negative value would give a wrong index into `hex` below.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.append(char(c));
        } else {
            // Escapes byte by byte: "é" is C3 A9 in UTF-8 and becomes "%C3%A9", and a "/" becomes
            // "%2F".
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

namespace {

QString queryText(const QueryValue& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) return v;
            else if constexpr (std::is_same_v<T, bool>) return v ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<T, qint32>) return QString::number(v);
            else return LenientISO8601DateTranscoder::encode(v);
        },
        value);
}

QByteArray qualityText(double quality)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(quality >= 0.0 && quality <= 1.0)) throw InvalidAcceptQualityError(quality);
    return QByteArray::number(quality, 'g', 6);
}

} // namespace

BuiltRequest buildRequest(const OperationDescriptor& operation, const RequestParts& parts)
{
    BuiltRequest built;
    HTTPRequest& request = built.request;
    request.method = methodName(operation.method);

    // Path: each "{}" takes the next parameter, escaped; the template stays as it is.
    const QByteArray pathTemplate(operation.pathTemplate.data(), qsizetype(operation.pathTemplate.size()));
    // Counts the parameters used so far; there must be at least one for each "{}".
    size_t next = 0;
    for (qsizetype i = 0; i < pathTemplate.size(); ++i) {
        if (pathTemplate[i] == '{' && i + 1 < pathTemplate.size() && pathTemplate[i + 1] == '}') {
            const QString& value = parts.pathParameters.at(next++);
            // "." and ".." pass the escaping unchanged and would become
            // dot-segments that address another resource.
            if (value == QLatin1String(".") || value == QLatin1String(".."))
                throw InvalidPathParameterError(value);
            request.path += escapeComponent(value);
            // Steps over the closing brace as well.
            ++i;
        } else {
            request.path += pathTemplate[i];
        }
    }

    bool first = true;
    for (const QueryItem& item : parts.query) {
        // An unset value drops the whole item and leaves `first` alone, so with the first of two
        // unset the query still starts with "?". An empty string is sent as "name=".
        if (!item.value) continue;
        request.path += first ? '?' : '&';
        first = false;
        request.path += escapeComponent(QString::fromLatin1(item.name));
        request.path += '=';
        request.path += escapeComponent(queryText(*item.value));
    }

    if (parts.ifMatch) request.headerFields.append("If-Match", escapeComponent(*parts.ifMatch));
    // An empty list sends no Accept field, just like an absent one.
    if (parts.accept && !parts.accept->empty()) {
        QByteArray accept;
        for (const auto& entry : *parts.accept) {
            if (!accept.isEmpty()) accept += ", ";
            accept += entry.contentType.rawValue().toUtf8();
            // Quality 1 is the default in HTTP and is left out; 0.5 adds "; q=0.5".
            if (entry.quality != 1.0) accept += "; q=" + qualityText(entry.quality);
        }
        request.headerFields.append("Accept", accept);
    }
    // A body that is present but empty still gets both fields, with length 0.
    if (parts.jsonBody) {
        request.headerFields.append("Content-Type", "application/json; charset=utf-8");
        request.headerFields.append("Content-Length", QByteArray::number(parts.jsonBody->size()));
        built.body = parts.jsonBody;
    }
    return built;
}

} // namespace QuorvelAPI
