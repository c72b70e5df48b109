// InstallInt: the install modules' shared state, Win32 calls and install actions (private).
#pragma once

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"

#include <windows.h>
#include <shellapi.h>

#define IN_PATH_CHARS MAX_PATH

// Control id 0 names the dialog's own caption.
void InStringSetDialogTexts (HWND dialog, unsigned count, const unsigned controlIds[], const unsigned stringIndices[]);

BOOL InShellExecute (SHELLEXECUTEINFOW * cmd);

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

//============================================================================
// Shared state and action constructors
//============================================================================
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

//============================================================================
// The install folder choice
//============================================================================
// The Windows 9x family's rules: the smaller space need and the system's GUI
// font in the folder dialog.
bool InFolderIsWin9x ();
