/*
 * Turns a raw response into a ReadResponse in a fixed order: look up the status, settle the
 * content type, require a body, collect JSON. An undocumented status, or one without content,
 * stops after the first step and its body is handed on unread. A Content-Type that cannot be
 * parsed counts as absent, so the status's first allowed type is assumed.
 */
#include "Client/ResponseReader.h"

#include "Client/ClientErrors.h"
#include "Coding/DecodingError.h"

namespace QuorvelAPI {

namespace {

bool isToken(QStringView s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7F) return false;
        if (QStringView(u"()<>@,;:\\\"/[]?={}").contains(c)) return false;
    }
    return true;
}

} // namespace

QString MediaType::text() const
{
    QString t = type + QLatin1Char('/') + subtype;
    for (const auto& [name, value] : parameters) t += QStringLiteral("; ") + name + QLatin1Char('=') + value;
    return t;
}

std::optional<MediaType> MediaType::parse(QStringView text)
{
    const auto pieces = text.split(QLatin1Char(';'));
    const QStringView essence = pieces.front().trimmed();
    // The first slash divides the text: in "a/b/c" the rest, "b/c", then fails isToken, as an
    // empty half does.
    const qsizetype slash = essence.indexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    MediaType media;
    const QStringView type = essence.left(slash).trimmed();
    const QStringView subtype = essence.mid(slash + 1).trimmed();
    if (!isToken(type) || !isToken(subtype)) return std::nullopt;
    media.type = type.toString();
    media.subtype = subtype.toString();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringView parameter = pieces[i].trimmed();
        if (parameter.isEmpty()) continue;
        const qsizetype eq = parameter.indexOf(QLatin1Char('='));
        // Covers a missing "=" (-1) and an empty name (0); either voids the whole media type. An
        // empty value, as in "charset=", is accepted.
        if (eq <= 0) return std::nullopt;
        media.parameters.emplace_back(parameter.left(eq).trimmed().toString(), parameter.mid(eq + 1).trimmed().toString());
    }
    return media;
}

ContentType chooseContentType(const std::optional<MediaType>& received, std::span<const ContentType> allowed)
{
    // `allowed` must hold at least one type, since front() is read unchecked.
    if (!received || received->isWildcard()) return allowed.front();
    for (ContentType type : allowed) {
        const QString raw = rawValue(type);
        const qsizetype slash = raw.indexOf(QLatin1Char('/'));
        // Parameters play no part: "Application/JSON; charset=utf-8" matches "application/json".
        if (received->type.compare(raw.left(slash), Qt::CaseInsensitive) == 0
            && received->subtype.compare(raw.mid(slash + 1), Qt::CaseInsensitive) == 0)
            return type;
    }
    throw UnexpectedContentTypeError(rawValue(allowed.front()), received->text());
}

QCoro::Task<ReadResponse> readResponse(const OperationDescriptor* operation, ResponseWithBody received)
{
    ReadResponse read;
    read.response = std::move(received.response);
    read.body = std::move(received.body);
    read.documented = operation->documented(read.response.status);
    if (!read.documented || read.documented->kind == BodyKind::none) co_return read;

    std::optional<MediaType> media;
    if (const auto value = read.response.headerFields.value("Content-Type"))
        media = MediaType::parse(QString::fromLatin1(*value));
    read.contentType = chooseContentType(media, read.documented->allowedTypes());

    // Comes after the type check, so a wrong type is reported ahead of a missing body.
    if (!read.body) throw MissingRequiredBodyError();
    if (read.documented->kind == BodyKind::json || read.documented->kind == BodyKind::problem) {
        auto body = read.body;
        bool tooLong = false;
        try {
            read.bytes = co_await body->collect(jsonBodyLimit);
        } catch (const BodyTooLongError&) {
            // Only noted here; the DecodingError is thrown once the handler has ended. Other
            // errors from collect pass through unchanged.
            tooLong = true;
        }
        if (tooLong)
            throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
                                QStringLiteral("The response body is larger than the limit of 32 MiB."));
    }
    co_return read;
}

} // namespace QuorvelAPI
