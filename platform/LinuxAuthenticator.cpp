/*
 * Answers each passkey request with a failure that is queued on the event loop, so the reply comes
 * after perform has returned.
 */
#include "LinuxAuthenticator.h"


namespace QuorvelPlatform {

void LinuxAuthenticator::perform(QUuid requestID, PasskeyRequest request)
{
    Q_UNUSED(request);
    QMetaObject::invokeMethod(
        this,
        [this, requestID] { reply(requestID, PasskeyAnswer{PasskeyAnswer::Failure{unavailableCode}}); },
        Qt::QueuedConnection);
}

void LinuxAuthenticator::cancel(QUuid requestID) { Q_UNUSED(requestID); }

} // namespace QuorvelPlatform
