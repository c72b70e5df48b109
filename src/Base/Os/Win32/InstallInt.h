// InstallInt: the install action kinds and the state shared by the install modules.
#pragma once

#include "Base/Os/Win32/Install.h"

#define IN_PATH_CHARS MAX_PATH

// The settings in force (roots, folders, quiet).
const InHostSettings & InSettings ();
// "Software\Orvane\<product>"; asserts that start-up has set it.
const wchar_t * InRegistryFolder ();
const Guid &    InGameExplorerGuid ();

// A known shell folder (CSIDL_*), created when `create` is set; false when unknown.
bool InGetShellFolder (int csidl, bool create, unsigned chars, wchar_t * dest);

// Deletes the key when it holds neither values nor sub-keys.
void InRegDeleteEmptyKey (HKEY root, const wchar_t * keyPath);

// Action constructors; each returns an action that the list owns.
InAction * InNewDirectory (u32 flags, const wchar_t * path, bool keep);
InAction * InNewDeleteFiles (u32 flags, const wchar_t * pattern);
InAction * InNewWriteFile (u32 flags, const wchar_t * path, const void * data, unsigned bytes);
InAction * InNewExeImage (u32 flags, const wchar_t * path, const void * image, unsigned bytes);
InAction * InNewShortcut (u32 flags, const wchar_t * folder, const wchar_t * name, const wchar_t * target,
                          const wchar_t * arguments);
InAction * InNewUrlShortcut (u32 flags, const wchar_t * folder, const wchar_t * name, const char * address);
InAction * InNewRegString (u32 flags, HKEY root, const wchar_t * keyPath, const wchar_t * valueName,
                           const wchar_t * text);
InAction * InNewRegNumber (u32 flags, HKEY root, const wchar_t * keyPath, const wchar_t * valueName, u32 number);
InAction * InNewGameExplorer (u32 flags, const Guid & guid, const wchar_t * path);
