// Install: the client installs and uninstalls itself through a list of reversible install actions.
#pragma once

#include "Base/Rtl/Guid.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Install strings and install data
//============================================================================
#define IN_STRING_COUNT 15

// Once at start-up, before any other call: the 15 texts in the user's
// language (kept by pointer) and the product's Game Explorer GUID.
void InSetRegistryFolder (const char * const strings[IN_STRING_COUNT], const Guid & gameExplorerGuid);

const char * InStringGet (unsigned index);
void         InStringGetWide (unsigned index, unsigned chars, wchar_t * dest);
const wchar_t * IInStrGetLocalizedGameName ();

// The "Path" value as a full path; empty when missing or invalid.
void InGetInstallPath (unsigned chars, wchar_t * path);
void InGetUserDataPath (wchar_t * userDataPath, unsigned chars);
int  InGetTerritory ();
void InSetTerritory (int territory);
void InSetChapter (int chapter);
void InGetCdValue (unsigned chars, wchar_t * dest);

// False when the process may not write machine-wide; it may then have armed
// an elevated restart that OsRunElevated performs at shutdown.
bool InIsAdministrator ();
void OsRunElevated ();

// Installs the image as the target executable and hands it to the
// self-updater's launcher (OsPatchInstall; not when quiet); false when a
// required action failed, everything done so far being reverted.
bool InInstallToFolder (const void * image, unsigned imageSize, const wchar_t * targetPath, bool relaunch);
// Uninstalls the registered installation.
void InUninstall ();

// The Media Center thumbnail picture (a JPEG).
const void * InGetMceThumbnail (unsigned * size);
