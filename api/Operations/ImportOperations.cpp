#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(previewImport, PreviewImport)
QUORVEL_DEFINE_OPERATION(importTimeEntries, ImportTimeEntries)
