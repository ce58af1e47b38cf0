/*
 * Answers no for every settings pointer, null included, without reading it.
 */
#include "SplitSuggestionView/AgentLogsOfferCheck.h"

namespace Quorvel::AgentLogsOffer {

bool shouldShow(const DesktopSettings*) { return false; }

} // namespace Quorvel::AgentLogsOffer
