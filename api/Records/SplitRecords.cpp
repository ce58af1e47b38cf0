// Codec, equality and hashing of the split suggestion and untracked time
// records.
#include "Coding/Codec.h"

#include "Records/SplitPieceResponse.h"
#include "Records/SplitPromptResponse.h"
#include "Records/SplitStretchResponse.h"
#include "Records/SplitSuggestionPartResponse.h"
#include "Records/SplitSuggestionResponse.h"
#include "Records/SplitTargetResponse.h"
#include "Records/UntrackedTimeResponse.h"

namespace QuorvelAPI {

// Starts with the outer record: SplitSuggestionResponse holds the part, target, piece, stretch and
// prompt records named after it. SplitStrength, which it also holds, has no line because it is an
// enum with its own enumTable and not a record.
QUORVEL_INSTANTIATE_RECORD(SplitSuggestionResponse)
QUORVEL_INSTANTIATE_RECORD(SplitSuggestionPartResponse)
QUORVEL_INSTANTIATE_RECORD(SplitTargetResponse)
QUORVEL_INSTANTIATE_RECORD(SplitPieceResponse)
QUORVEL_INSTANTIATE_RECORD(SplitStretchResponse)
QUORVEL_INSTANTIATE_RECORD(SplitPromptResponse)
QUORVEL_INSTANTIATE_RECORD(UntrackedTimeResponse)

} // namespace QuorvelAPI
