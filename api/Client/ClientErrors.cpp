/*
 * Words the messages of the frame's own failures and turns a stored exception into text. Each
 * constructor builds its whole message and passes it to FrameError, which serves it as both
 * description() and what().
 */
#include "Client/ClientErrors.h"

namespace QuorvelAPI {

UnexpectedContentTypeError::UnexpectedContentTypeError(const QString& expected, const QString& received)
    : FrameError(QStringLiteral("Unexpected content type, expected: ") + expected
                 + QStringLiteral(", received: ") + received)
{
}

MissingRequiredBodyError::MissingRequiredBodyError()
    : FrameError(QStringLiteral("Missing required response body"))
{
}

InvalidPathParameterError::InvalidPathParameterError(const QString& value)
    : FrameError(QStringLiteral("A path parameter cannot be \"") + value + QStringLiteral("\"."))
{
}

// For a quality of 1.5 the text ends with "not 1.5"; QString::number keeps up to six significant
// digits.
InvalidAcceptQualityError::InvalidAcceptQualityError(double quality)
    : FrameError(QStringLiteral("An Accept quality must lie between 0 and 1, not ") + QString::number(quality))
{
}

UnexpectedResponseError::UnexpectedResponseError(const QString& expectedCase, const QString& output)
    : FrameError(QStringLiteral("Unexpected response, expected status code: ") + expectedCase
                 + QStringLiteral(", response: ") + output)
{
}

UnexpectedResponseBodyError::UnexpectedResponseBodyError(const QString& expectedContentType, const QString& body)
    : FrameError(QStringLiteral("Unexpected response body, expected content type: ") + expectedContentType
                 + QStringLiteral(", body: ") + body)
{
}

QString describeError(const std::exception_ptr& error)
{
    // std::rethrow_exception needs a non-null pointer, so an absent error is answered first.
    if (!error) return QStringLiteral("No error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // FrameError makes its what() with toStdString(), which writes UTF-8, so reading it as
        // UTF-8 gives back the description.
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace QuorvelAPI
