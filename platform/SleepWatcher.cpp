#include "SleepWatcher.h"

// The interface has signals: its meta-object is built here.

#include "moc_SleepWatcher.cpp"
