#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(listSavedReports, ListSavedReports)
QUORVEL_DEFINE_OPERATION(createSavedReport, CreateSavedReport)
QUORVEL_DEFINE_OPERATION(updateSavedReport, UpdateSavedReport)
QUORVEL_DEFINE_OPERATION(deleteSavedReport, DeleteSavedReport)
