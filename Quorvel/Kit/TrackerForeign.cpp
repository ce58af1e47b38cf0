#include "TrackerForeign.h"

#include "moc_TrackerForeign.cpp"
