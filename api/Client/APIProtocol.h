#pragma once

#include "Client/Client.h"
#include "Client/OperationList.h"
#include "Operations/AccountSecurityOperations.h"
#include "Operations/AgentActivityAccountOperations.h"
#include "Operations/AgentAuthorizationOperations.h"
#include "Operations/AgentProposalOperations.h"
#include "Operations/AgreementOperations.h"
#include "Operations/ClientOperations.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/ExternalSignInOperations.h"
#include "Operations/GroupOperations.h"
#include "Operations/ImportOperations.h"
#include "Operations/InvitationAnsweringOperations.h"
#include "Operations/MemberOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/PasswordOperations.h"
#include "Operations/ProjectBillingOperations.h"
#include "Operations/ProjectOperations.h"
#include "Operations/ReportExportOperations.h"
#include "Operations/ReportOperations.h"
#include "Operations/SavedReportOperations.h"
#include "Operations/SharedReportOperations.h"
#include "Operations/SharedReportReadingOperations.h"
#include "Operations/SignInOperations.h"
#include "Operations/SplitSuggestionOperations.h"
#include "Operations/TagOperations.h"
#include "Operations/TimeEntryOperations.h"
#include "Operations/TimeEntrySuggestionOperations.h"
#include "Operations/WebSessionOperations.h"
#include "Operations/WorkspaceInvitationOperations.h"
#include "Operations/WorkspaceOperations.h"
#include "Operations/WorkspaceSettingsOperations.h"

#include <QCoroTask>

#include <concepts>
#include <utility>

namespace QuorvelAPI {

// One asynchronous, throwing requirement per operation of the ordered list,
// over the complete operation types. `Client` is the one implementation.
// Only what needs every operation includes this header (the operation-table
// tests); callers include the group headers of the operations they call.
template <typename C>
concept APIProtocol = requires(const C& client) {
#define QUORVEL_PROTOCOL_OPERATION(name, Type)                                                  \
    {                                                                                           \
        client.name(std::declval<Operations::Type::Input>())                                    \
    } -> std::same_as<QCoro::Task<Operations::Type::Output>>;
    QUORVEL_API_OPERATIONS(QUORVEL_PROTOCOL_OPERATION)
#undef QUORVEL_PROTOCOL_OPERATION
};

static_assert(APIProtocol<Client>);

} // namespace QuorvelAPI
