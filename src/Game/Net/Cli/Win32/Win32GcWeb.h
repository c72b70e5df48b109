// Win32GcWeb: the HTTPS session the web-portal log-in sends its requests on.
// LEAST STAND-IN: the calls are in place; what stands behind them is described in the source.
#pragma once

// Opens the session when none is open.
void GcWebOpen ();
// Closes the session when one is open.
void GcWebClose ();
