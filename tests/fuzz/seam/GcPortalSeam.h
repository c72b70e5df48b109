// GcPortalSeam: the web requests the portal makes on the fuzz build, held until the target answers them.
#pragma once

#include "Game/Net/Cli/Win32/Win32GcWeb.h"

// The oldest request not yet answered: its reply procedure and context; false when none waits.
bool GcPortalSeamTake (GcWebReplyProc * proc, void ** context);
