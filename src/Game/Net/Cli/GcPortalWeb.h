// GcPortalWeb: the web-portal log-in's session with the portal's web gate.
// LEAST STAND-IN: the calls are in place; what stands behind them is described in the source.
#pragma once

#include "Base/Rtl/Types.h"

// Characters of the web gate's host name, terminator included.
#define GC_PORTAL_HOST_CHARS 128

// Opens the HTTPS session and takes the web gate's host: the option text
// (option `portal`) when it is not empty, else the default gate.
void GcPortalInit (const wchar_t * hostOption);
// True between GcPortalInit and GcPortalShutdown.
bool GcPortalIsStarted ();
// The web gate's host in use.
const wchar_t * GcPortalGetHost ();
// Frees the game-account alias list of the last reply and ends the portal's
// life; GcApiShutdown runs it when the portal was started.
void GcPortalShutdown ();
