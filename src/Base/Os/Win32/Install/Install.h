// Install: the client installs and uninstalls itself through a list of reversible install actions.
#pragma once

#include "Base/Os/Win32/OsInput.h"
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

//============================================================================
// The install folder
//============================================================================
// The folder a new installation proposes: the registered one, the program's
// own folder for the set-up programs, else the first usable of the program
// files, personal and registered program-files folders (+ the game's title),
// else "C:\\" + title.
void InGetDefaultInstallFolder (unsigned chars, wchar_t * folder);
// Checks that the folder can be made and written and that its disk has room;
// tells the user why not in a message box (owner: the window, or the
// application window when null) and returns false. The folder becomes a full
// path; a folder the check made is removed again.
bool InValidateFolder (OsWindowHandle owner, unsigned chars, wchar_t * folder);
// Lets the user pick a folder, starting at the given one: true with the
// chosen folder in place, false when canceled.
bool InBrowseForFolder (unsigned chars, wchar_t * folder);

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
