#include "Coding/Instant.h"

// Instant is header-only; this unit anchors the library until the codec lands.
