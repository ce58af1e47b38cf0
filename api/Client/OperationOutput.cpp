/*
 * Turns a status number into the case name that output descriptions and unexpected-response errors
 * show.
 */
#include "Client/OperationOutput.h"

namespace QuorvelAPI {

QString outputCaseName(int status)
{
    switch (status) {
    case 200: return QStringLiteral("ok");
    case 201: return QStringLiteral("created");
    case 202: return QStringLiteral("accepted");
    case 204: return QStringLiteral("noContent");
    case 302: return QStringLiteral("found");
    case 400: return QStringLiteral("badRequest");
    case 401: return QStringLiteral("unauthorized");
    case 403: return QStringLiteral("forbidden");
    case 404: return QStringLiteral("notFound");
    case 409: return QStringLiteral("conflict");
    case 412: return QStringLiteral("preconditionFailed");
    case 429: return QStringLiteral("tooManyRequests");
    case 503: return QStringLiteral("serviceUnavailable");
    // A number without its own line, such as 500, ends here even if an operation documents it, so
    // a newly documented status needs a line above.
    default: return QStringLiteral("undocumented");
    }
}

} // namespace QuorvelAPI
