/*
 * Gives each passkey failure a fixed English sentence, stored as UTF-8 too so that the pointer
 * from what() stays valid while the error lives.
 */
#include "Connection/PasskeyError.h"

namespace QuorvelKit {

// m_case must stay declared before m_what, whose initializer calls errorDescription() and so reads
// it.
PasskeyError::PasskeyError(Case c) : m_case(c), m_what(errorDescription().toStdString()) {}

QString PasskeyError::errorDescription() const
{
    switch (m_case) {
    case Case::invalidOptions:
        return QStringLiteral("The passkey request was invalid. Please try again.");
    case Case::unavailable:
        return QStringLiteral("Passkeys are unavailable. Check that this app can access passkeys for Quorvel, "
                              "or sign in with your password.");
    case Case::cancelled:
        return QStringLiteral("The passkey request was cancelled. You can try again.");
    case Case::busy:
        return QStringLiteral("A passkey request is already in progress.");
    }
    return {};
}

} // namespace QuorvelKit
