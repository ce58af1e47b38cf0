/*
 * Expands the operation-defining macro once for each agent-authorization operation.
 */
#include "Operations/AgentAuthorizationOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(PreviewAgentAuthorization)
QUORVEL_DEFINE_OPERATION(AnswerAgentAuthorization)
