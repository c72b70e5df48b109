// GcConn: the network client's connections to the authentication and game servers.
#pragma once

#include "Base/Rtl/Types.h"

// Connects to the authentication server under the name choice (1: the
// current one, 0: the only name); true when that changed the choice.
bool GcConnAuthConnect (unsigned choice);
