/*
 * Applies the operation macro to the preview and the import.
 */
#include "Operations/ImportOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(PreviewImport)
QUORVEL_DEFINE_OPERATION(ImportTimeEntries)
