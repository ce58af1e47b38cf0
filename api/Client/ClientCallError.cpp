/*
 * Builds the text of a call error from its fields when it is first asked for.
 */
#include "Client/ClientCallError.h"

#include "Client/ClientErrors.h"

namespace QuorvelAPI {

const char* ClientCallError::what() const noexcept
{
    // Kept after the first call, so the returned pointer stays valid and later changes to the
    // fields do not show.
    if (m_what.empty()) {
        QString text = QStringLiteral("Client error - operationID: ") + operationID
            + QStringLiteral(", cause description: ") + causeDescription
            + QStringLiteral(", underlying error: ") + describeError(underlyingError);
        if (response) text += QStringLiteral(", response status: ") + QString::number(response->status);
        m_what = text.toStdString();
    }
    return m_what.c_str();
}

} // namespace QuorvelAPI
