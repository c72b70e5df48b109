// Win32GcDllLoader: the optional libraries the client installs from its archive and loads, and the licence texts.
// LEAST STAND-IN: the calls are in place; what stands behind them is described in the source.
#pragma once

// Writes the third-party licence texts beside the executable; failures are ignored.
void GcWriteLicenseTexts ();

// 1 when loaded. *error is set only when installing a library failed for
// lack of rights: the start-up then stops.
bool GcLoadGles (bool * error);
void GcFreeGles ();
bool GcLoadOpenAl (bool * error);
void GcFreeOpenAl ();
