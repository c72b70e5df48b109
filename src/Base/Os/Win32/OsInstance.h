// OsInstance: one running copy of the client per window title, since copies share one data archive.
#pragma once

#include "Base/Rtl/Types.h"

// 0: this process is the only copy and holds the rule's mutex for its life.
// 1: another copy runs; *error is set when the rule could not be settled
// (no mutex, or the other copy neither showed its window nor ended in time),
// clear when the other copy's window was brought to the front.
unsigned OsInstanceAcquire (const char * title, unsigned * error);
// Whether this process acquired the rule (and is the only copy).
bool OsInstanceIsHeld ();
