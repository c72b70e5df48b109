// Install: the client installs and uninstalls itself: install data in the registry, shell entries, and the list of reversible install actions behind both.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Guid.h"
#include "Base/Rtl/List.h"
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
// Control id 0 names the dialog's own caption.
void InStringSetDialogTexts (HWND dialog, unsigned count, const unsigned controlIds[], const unsigned stringIndices[]);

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

BOOL InShellExecute (SHELLEXECUTEINFOW * cmd);

// The Media Center thumbnail picture (a JPEG).
const void * InGetMceThumbnail (unsigned * size);

//============================================================================
// Host settings. The product keeps the defaults; tests point the roots at
// scratch keys and folders so that nothing outside them is touched.
//============================================================================
struct InHostSettings {
    HKEY            machineRoot;     // HKEY_LOCAL_MACHINE
    HKEY            userRoot;        // HKEY_CURRENT_USER
    const wchar_t * shellFolderRoot; // null: the shell's known folders; else each known folder is a named folder below it
    const wchar_t * tempFolder;      // null: the system's temporary folder
    bool            quiet;           // no message boxes, no programs started
};
void InSetHostSettings (const InHostSettings & settings);
void InGetHostSettings (InHostSettings * settings);

//============================================================================
// Install actions
//============================================================================
enum {
    IN_ACTION_MACHINE  = 1,  // a machine-wide alternative
    IN_ACTION_USER     = 2,  // a per-user alternative
    IN_ACTION_OPTIONAL = 4,  // a failure does not stop the list
    IN_ACTION_NOTIFY   = 8,  // a shortcut tells the shell that its folder changed
};

class InAction {
public:
    explicit InAction (u32 flags) : m_flags(flags) {}
    virtual ~InAction () {}
    virtual bool Apply () { return true; }
    virtual void Revert () {}
    // A short description for tests and logs: kind and path.
    virtual void Describe (unsigned chars, wchar_t * dest) const;

    u32   m_flags;
    TLink m_link;
};

typedef TList<InAction> InActionList;

void InActionListInit (InActionList * list);
void InActionListDestroy (InActionList * list);

// Builds the list for the target executable, the image file path and the
// image (size 0: the list is built for an uninstall).
void InBuildActions (InActionList * list, const wchar_t * target, const wchar_t * imageFile, const void * image,
                     unsigned imageSize);

// Applies in order with the alternative rule; on a stop reverts what was
// done in reverse order and returns false.
bool InApplyActions (InActionList * list);
// Reverts every action in reverse order, skipping the alternatives that
// `skipAlternative` names (IN_ACTION_MACHINE or IN_ACTION_USER, or 0).
void InRevertActions (InActionList * list, u32 skipAlternative);

//============================================================================
// The uninstall batch that removes a running executable after it exits.
//============================================================================
// The batch text in the ANSI code page: false (text empty) when a path does
// not convert exactly, in which case the batch is not written.
bool InFormatUninstallBatch (const wchar_t * exePath, const wchar_t * batchPath, TArray<char> * text);

// The ".mcl" Media Center application description.
void InFormatMcl (const wchar_t * title, const wchar_t * runPath, TArray<char> * text);

// True when the stored install path may be uninstalled: a full path of an
// existing ".exe" file below a folder that is no root, registered with this
// installation's uninstall entry in the same hive.
bool InValidateInstalledPath (HKEY root, const wchar_t * path);
