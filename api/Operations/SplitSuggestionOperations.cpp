/*
 * Applies QUORVEL_DEFINE_OPERATION once to each of the five operations on agent activity and split
 * suggestions.
 */
#include "Operations/SplitSuggestionOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListSplitSuggestions)
QUORVEL_DEFINE_OPERATION(DismissSplitSuggestion)
QUORVEL_DEFINE_OPERATION(LinkRepository)
QUORVEL_DEFINE_OPERATION(ListUntrackedTime)
QUORVEL_DEFINE_OPERATION(ListAgentsNow)
