/*
 * Assembles the client through which the app calls the server from the session's address, a
 * transport and three middlewares. A facade is either built afresh, with its own live-sync
 * connection, or derived from another with an abort added. A derived one shares the session and
 * live-sync connection but copies the clock, so a clock set later on the base does not reach it.
 */
#include "Connection/QuorvelClient.h"

#include "Client/URLLoadingTransport.h"
#include "Connection/AuthMiddleware.h"
#include "Connection/AuthSession.h"
#include "Connection/ProblemMiddleware.h"
#include "Connection/SyncConnection.h"
#include "Connection/SyncConnectionMiddleware.h"

#include <QNetworkAccessManager>

namespace QuorvelKit {

namespace {

// ProblemMiddleware comes first and so wraps the other two: they still see a refusal as a plain
// response, before it becomes an APIError. The session is read at once and must not be null.
QuorvelAPI::Client makeAPI(AuthSession* session, std::shared_ptr<QuorvelAPI::ClientTransport> transport,
                           const std::shared_ptr<SyncConnection>& syncConnection)
{
    // The session's own client already has the server address with one
    // trailing "/" dropped, so operation paths are never doubled.
    return QuorvelAPI::Client(session->raw().client().serverURL, QuorvelAPI::CodingOptions::rest(),
                              std::move(transport),
                              {std::make_shared<ProblemMiddleware>(), std::make_shared<AuthMiddleware>(session),
                               std::make_shared<SyncConnectionMiddleware>(syncConnection)});
}

} // namespace

QuorvelClient::QuorvelClient(AuthSession* session, QNetworkAccessManager* urlSession)
    : QuorvelClient(session, std::make_shared<QuorvelAPI::URLLoadingTransport>(urlSession), urlSession)
{
}

// m_syncConnection must stay declared before m_api, since makeAPI hands it to a middleware while
// m_api is being initialized.
QuorvelClient::QuorvelClient(AuthSession* session, std::shared_ptr<QuorvelAPI::ClientTransport> transport,
                             QNetworkAccessManager* urlSession)
    : m_session(session)
    , m_syncConnection(std::make_shared<SyncConnection>())
    , m_urlSession(urlSession)
    , m_api(makeAPI(session, std::move(transport), m_syncConnection))
{
}

QuorvelClient::QuorvelClient(const QuorvelClient& base, QuorvelAPI::CallAbort abort)
    : m_session(base.m_session)
    , m_syncConnection(base.m_syncConnection)
    , m_urlSession(base.m_urlSession)
    , m_api(base.m_api.abortingWith(std::move(abort)))
    , m_now(base.m_now)
{
}

std::shared_ptr<QuorvelClient> QuorvelClient::abortingWith(std::shared_ptr<const QuorvelClient> base,
                                                           QuorvelAPI::CallAbort abort)
{
    if (!base) return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<QuorvelClient> aborting(new QuorvelClient(*base, std::move(abort)));
    // Moved only now, because the constructor above still reads through base.
    aborting->m_base = std::move(base);
    return aborting;
}

QNetworkAccessManager* QuorvelClient::urlSession() const { return m_urlSession.data(); }

} // namespace QuorvelKit
