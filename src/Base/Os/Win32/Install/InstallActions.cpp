// InstallActions: the install action kinds, each applied and reverted.
// Folders, files, the executable image, shell links and registry values.
#include "Base/Os/Win32/Install/InstallInt.h"

#include <objbase.h>
#include <shlobj.h>
#include <intshcut.h>

#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

// Own copies of the interface identifiers: the program links no uuid library.
static const GUID s_clsidShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID s_iidShellLinkW  = {0x000214F9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID s_iidPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID s_clsidInternetShortcut = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
static const GUID s_iidUrlA = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
static const GUID s_clsidGameExplorer = {0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
static const GUID s_iidGameExplorer = {0xE7B2FB72, 0xD728, 0x49B3, {0xA5, 0xF2, 0x18, 0xEB, 0xF5, 0xF1, 0x34, 0x9E}};

// The system headers of this tool chain lack the Game Explorer; only the
// slots up to RemoveGame are called.
struct IGameExplorerRaw : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddGame (BSTR binaryPath, BSTR installDir, int scope, GUID * instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGame (GUID instanceId) = 0;
};

static void CopyPath (wchar_t (&dest)[IN_PATH_CHARS], const wchar_t * src) {
    StrCopy(dest, src ? src : L"", IN_PATH_CHARS);
}

// COM stays initialised for as long as a shell object may be made; a thread
// already in another apartment model keeps it and must not be released.
class CComScope {
public:
    CComScope () { m_release = SUCCEEDED(CoInitialize(nullptr)); }
    ~CComScope () {
        if (m_release)
            CoUninitialize();
    }
    CComScope (const CComScope &)             = delete;
    CComScope & operator= (const CComScope &) = delete;

private:
    bool m_release;
};

void InAction::Describe (unsigned chars, wchar_t * dest) const {
    StrCopy(dest, L"action", chars);
}

//============================================================================
// Folders and files
//============================================================================
class CInDirectory : public InAction {
public:
    CInDirectory (u32 flags, const wchar_t * path, bool keep) : InAction(flags), m_keep(keep) { CopyPath(m_path, path); }
    bool Apply () override { return PathCreateDirectory(m_path, PATH_CREATE_PARENTS) == PATH_CREATED; }
    void Revert () override {
        if (!m_keep && m_path[0])
            PathRemoveDirectory(m_path, 0);
    }
    void Describe (unsigned chars, wchar_t * dest) const override {
        StrPrintf(dest, chars, m_keep ? L"dirkeep %s" : L"dir %s", m_path);
    }

private:
    bool    m_keep;
    wchar_t m_path[IN_PATH_CHARS];
};

class CInDeleteFiles : public InAction {
public:
    CInDeleteFiles (u32 flags, const wchar_t * pattern) : InAction(flags) { CopyPath(m_pattern, pattern); }
    void Revert () override {
        TArray<PathFoundFile> files;
        PathFindFiles(&files, m_pattern, PATH_FIND_FILES | PATH_FIND_HIDDEN);
        for (const PathFoundFile & file : files)
            OsFileDelete(file.path);
    }
    void Describe (unsigned chars, wchar_t * dest) const override { StrPrintf(dest, chars, L"delete %s", m_pattern); }

private:
    wchar_t m_pattern[IN_PATH_CHARS];
};

static bool WriteWholeFile (HANDLE file, const void * data, unsigned bytes) {
    DWORD written = 0;
    if (bytes && (!WriteFile(file, data, bytes, &written, nullptr) || written != bytes))
        return false;
    return SetEndOfFile(file) && FlushFileBuffers(file);
}

class CInWriteFile : public InAction {
public:
    CInWriteFile (u32 flags, const wchar_t * path, const void * data, unsigned bytes)
        : InAction(flags) {
        CopyPath(m_path, path);
        m_data.Append((const u8 *)data, bytes);
    }
    bool Apply () override {
        HANDLE file = OsCreateFile(m_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        bool   ok   = file != INVALID_HANDLE_VALUE && WriteWholeFile(file, m_data.Data(), m_data.Count());
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (!ok)
            m_path[0] = 0;
        return ok;
    }
    void Revert () override {
        if (m_path[0])
            OsFileDelete(m_path);
    }
    void Describe (unsigned chars, wchar_t * dest) const override { StrPrintf(dest, chars, L"file %s", m_path); }

private:
    wchar_t     m_path[IN_PATH_CHARS];
    TArray<u8>  m_data;
};

//============================================================================
// The executable image
//============================================================================
static bool IsRunningProgram (const wchar_t * path) {
    wchar_t self[IN_PATH_CHARS];
    wchar_t full[IN_PATH_CHARS];
    OsPathGetModuleFile(self, arrsize(self));
    if (!self[0] || !PathFromString(full, path, arrsize(full)))
        return false;
    return !StrCmpI(self, full);
}

// The running program cannot delete its own file: a hidden batch waits for
// the process to end, deletes the file and its folder, then itself.
static void ScheduleSelfDelete (const wchar_t * exePath) {
    const InHostSettings & settings = InSettings();
    wchar_t tempFolder[IN_PATH_CHARS];
    if (settings.tempFolder)
        StrCopy(tempFolder, settings.tempFolder, arrsize(tempFolder));
    else
        OsGetTempPath(tempFolder, arrsize(tempFolder));
    wchar_t batchPath[IN_PATH_CHARS];
    PathAddFilename(batchPath, tempFolder, L"_uninvd$.bat", arrsize(batchPath));

    // Created first so that a short name exists when the long one has no ANSI form.
    HANDLE file = OsCreateFile(batchPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    TArray<char> text;
    bool         ok = InFormatUninstallBatch(exePath, batchPath, &text) && WriteWholeFile(file, text.Data(), text.Count());
    CloseHandle(file);
    if (!ok) {
        LogPrintW(LOG_ERROR, L"Uninstall: no batch can remove '%s'", exePath);
        OsFileDelete(batchPath);
        return;
    }
    if (settings.quiet)
        return;

    SHELLEXECUTEINFOW cmd = {};
    cmd.cbSize            = sizeof(cmd);
    cmd.fMask             = SEE_MASK_UNICODE | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NO_CONSOLE;
    cmd.lpVerb            = L"open";
    cmd.lpFile            = batchPath;
    cmd.lpDirectory       = tempFolder;
    cmd.nShow             = SW_HIDE;
    if (InShellExecute(&cmd) && cmd.hProcess) {
        SetPriorityClass(cmd.hProcess, IDLE_PRIORITY_CLASS);
        CloseHandle(cmd.hProcess);
    }
}

class CInExeImage : public InAction {
public:
    CInExeImage (u32 flags, const wchar_t * path, const void * image, unsigned bytes)
        : InAction(flags), m_image(image), m_bytes(bytes) {
        CopyPath(m_path, path);
    }
    bool Apply () override {
        // The self-updater's writer: written beside, flushed and moved into
        // place, so a failure never leaves a truncated executable behind.
        if (!OsPatch(m_path, m_image, m_bytes, 0)) {
            m_path[0] = 0;
            return false;
        }
        return true;
    }
    void Revert () override {
        if (!m_path[0] || OsFileDelete(m_path))
            return;
        if (IsRunningProgram(m_path))
            ScheduleSelfDelete(m_path);
    }
    void Describe (unsigned chars, wchar_t * dest) const override { StrPrintf(dest, chars, L"image %s", m_path); }

private:
    const void * m_image;
    unsigned     m_bytes;
    wchar_t      m_path[IN_PATH_CHARS];
};

//============================================================================
// Shell links
//============================================================================
class CInShortcut : public InAction {
public:
    CInShortcut (u32 flags, const wchar_t * folder, const wchar_t * name, const wchar_t * target,
                 const wchar_t * arguments)
        : InAction(flags) {
        StrPrintf(m_link, arrsize(m_link), L"%s\\%s.lnk", folder, name);
        CopyPath(m_target, target);
        CopyPath(m_arguments, arguments);
    }
    bool Apply () override {
        bool          ok   = false;
        IShellLinkW * link = nullptr;
        if (SUCCEEDED(CoCreateInstance(s_clsidShellLink, nullptr, CLSCTX_INPROC_SERVER, s_iidShellLinkW, (void **)&link))) {
            IPersistFile * persist = nullptr;
            if (SUCCEEDED(link->SetPath(m_target)) && SUCCEEDED(link->SetArguments(m_arguments))
                && SUCCEEDED(link->QueryInterface(s_iidPersistFile, (void **)&persist))) {
                ok = SUCCEEDED(persist->Save(m_link, TRUE));
                persist->Release();
            }
            link->Release();
        }
        if (!ok) {
            m_link[0] = 0;
            return false;
        }
        if (m_flags & IN_ACTION_NOTIFY) {
            wchar_t folder[IN_PATH_CHARS];
            PathRemoveFilename(folder, m_link, arrsize(folder));
            SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, folder, nullptr);
        }
        return true;
    }
    void Revert () override {
        if (m_link[0])
            OsFileDelete(m_link);
    }
    void Describe (unsigned chars, wchar_t * dest) const override {
        StrPrintf(dest, chars, L"link %s -> %s %s", m_link, m_target, m_arguments);
    }

private:
    CComScope m_com;
    wchar_t   m_link[IN_PATH_CHARS];
    wchar_t   m_target[IN_PATH_CHARS];
    wchar_t   m_arguments[IN_PATH_CHARS];
};

class CInUrlShortcut : public InAction {
public:
    CInUrlShortcut (u32 flags, const wchar_t * folder, const wchar_t * name, const char * address) : InAction(flags) {
        StrPrintf(m_link, arrsize(m_link), L"%s\\%s.url", folder, name);
        StrCopyA(m_address, address ? address : "", arrsize(m_address));
    }
    bool Apply () override {
        bool                       ok  = false;
        IUniformResourceLocatorA * url = nullptr;
        if (SUCCEEDED(CoCreateInstance(s_clsidInternetShortcut, nullptr, CLSCTX_INPROC_SERVER, s_iidUrlA, (void **)&url))) {
            IPersistFile * persist = nullptr;
            if (SUCCEEDED(url->SetURL(m_address, 0)) && SUCCEEDED(url->QueryInterface(s_iidPersistFile, (void **)&persist))) {
                ok = SUCCEEDED(persist->Save(m_link, TRUE));
                persist->Release();
            }
            url->Release();
        }
        if (!ok)
            m_link[0] = 0;
        return ok;
    }
    void Revert () override {
        if (m_link[0])
            OsFileDelete(m_link);
    }
    void Describe (unsigned chars, wchar_t * dest) const override { StrPrintf(dest, chars, L"url %s -> %S", m_link, m_address); }

private:
    CComScope m_com;
    wchar_t   m_link[IN_PATH_CHARS];
    char      m_address[IN_PATH_CHARS];
};

//============================================================================
// Registry values
//============================================================================
void InRegDeleteEmptyKey (HKEY root, const wchar_t * keyPath) {
    HKEY key = OsRegOpenKey(root, keyPath, KEY_READ);
    if (!key)
        return;
    DWORD subKeys = 0, values = 0;
    bool  empty = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                                   nullptr, nullptr) == ERROR_SUCCESS
              && !subKeys && !values;
    OsRegCloseKey(key);
    if (empty)
        OsRegDeleteKey(root, keyPath);
}

//============================================================================
// Registry value actions
//============================================================================
class CInRegValue : public InAction {
public:
    CInRegValue (u32 flags, HKEY root, const wchar_t * keyPath, const wchar_t * valueName, const wchar_t * text,
                 const u32 * number)
        : InAction(flags), m_root(root), m_isNumber(number != nullptr), m_number(number ? *number : 0) {
        CopyPath(m_key, keyPath);
        // The folder keys are named with a final separator; the registry's names are not.
        unsigned len = StrLen(m_key);
        while (len && m_key[len - 1] == L'\\')
            m_key[--len] = 0;
        CopyPath(m_value, valueName);
        CopyPath(m_text, text);
    }
    bool Apply () override {
        HKEY key = OsRegCreateKey(m_root, m_key, KEY_ALL_ACCESS);
        if (!key) {
            m_key[0] = 0;
            return false;
        }
        if (m_value[0]) {
            if (m_isNumber)
                OsRegSetDword(key, m_value, m_number);
            else
                OsRegSetString(key, m_value, m_text);
        }
        OsRegCloseKey(key);
        return true;
    }
    void Revert () override {
        if (!m_key[0])
            return;
        if (m_value[0]) {
            HKEY key = OsRegOpenKey(m_root, m_key, KEY_ALL_ACCESS);
            OsRegDeleteValue(key, m_value);
            OsRegCloseKey(key);
        }
        // Only an empty key goes: the folder keys are shared with other values.
        InRegDeleteEmptyKey(m_root, m_key);
    }
    void Describe (unsigned chars, wchar_t * dest) const override {
        if (m_isNumber)
            StrPrintf(dest, chars, L"reg%u %s [%s] = %u", (unsigned)(m_flags & 3), m_key, m_value, m_number);
        else
            StrPrintf(dest, chars, L"reg%u %s [%s] = %s", (unsigned)(m_flags & 3), m_key, m_value, m_text);
    }

private:
    HKEY    m_root;
    bool    m_isNumber;
    u32     m_number;
    wchar_t m_key[IN_PATH_CHARS];
    wchar_t m_value[IN_PATH_CHARS];
    wchar_t m_text[IN_PATH_CHARS];
};

//============================================================================
// Game Explorer
//============================================================================
class CInGameExplorer : public InAction {
public:
    CInGameExplorer (u32 flags, const Guid & guid, const wchar_t * path) : InAction(flags), m_guid(guid) {
        CopyPath(m_path, path);
    }
    // Systems without the Game Explorer (and Wine's partial one) simply
    // leave nothing to remove.
    void Revert () override {
        CComScope          com;
        IGameExplorerRaw * explorer = nullptr;
        if (FAILED(CoCreateInstance(s_clsidGameExplorer, nullptr, CLSCTX_INPROC_SERVER, s_iidGameExplorer,
                                    (void **)&explorer)))
            return;
        GUID id;
        static_assert(sizeof(id) == sizeof(m_guid), "GUID records differ");
        memcpy(&id, &m_guid, sizeof(id));
        explorer->RemoveGame(id);
        explorer->Release();
    }
    void Describe (unsigned chars, wchar_t * dest) const override { StrPrintf(dest, chars, L"gameexplorer %s", m_path); }

private:
    Guid    m_guid;
    wchar_t m_path[IN_PATH_CHARS];
};

//============================================================================
// Constructors
//============================================================================
InAction * InNewDirectory (u32 flags, const wchar_t * path, bool keep) {
    return new CInDirectory(flags, path, keep);
}
InAction * InNewDeleteFiles (u32 flags, const wchar_t * pattern) {
    return new CInDeleteFiles(flags, pattern);
}
InAction * InNewWriteFile (u32 flags, const wchar_t * path, const void * data, unsigned bytes) {
    return new CInWriteFile(flags, path, data, bytes);
}
InAction * InNewExeImage (u32 flags, const wchar_t * path, const void * image, unsigned bytes) {
    return new CInExeImage(flags, path, image, bytes);
}
InAction * InNewShortcut (u32 flags, const wchar_t * folder, const wchar_t * name, const wchar_t * target,
                          const wchar_t * arguments) {
    return new CInShortcut(flags, folder, name, target, arguments);
}
InAction * InNewUrlShortcut (u32 flags, const wchar_t * folder, const wchar_t * name, const char * address) {
    return new CInUrlShortcut(flags, folder, name, address);
}
InAction * InNewRegString (u32 flags, HKEY root, const wchar_t * keyPath, const wchar_t * valueName,
                           const wchar_t * text) {
    return new CInRegValue(flags, root, keyPath, valueName, text, nullptr);
}
InAction * InNewRegNumber (u32 flags, HKEY root, const wchar_t * keyPath, const wchar_t * valueName, u32 number) {
    return new CInRegValue(flags, root, keyPath, valueName, nullptr, &number);
}
InAction * InNewGameExplorer (u32 flags, const Guid & guid, const wchar_t * path) {
    return new CInGameExplorer(flags, guid, path);
}

//============================================================================
// Lists
//============================================================================
void InActionListInit (InActionList * list) {
    // Measured on an instance: offsetof is not defined for a class with virtual functions.
    InAction probe(0);
    list->SetLinkOffset((u32)((const u8 *)&probe.m_link - (const u8 *)&probe));
}

void InActionListDestroy (InActionList * list) {
    while (InAction * action = list->Head()) {
        list->Unlink(action);
        delete action;
    }
}

static bool Skipped (u32 mask, u32 flags) {
    return ((mask & IN_ACTION_MACHINE) && (flags & IN_ACTION_USER))
        || ((mask & IN_ACTION_USER) && (flags & IN_ACTION_MACHINE));
}

bool InApplyActions (InActionList * list) {
    u32        mask   = 0;
    InAction * failed = nullptr;
    for (InAction * action = list->Head(); action; action = list->Next(action)) {
        if (Skipped(mask, action->m_flags))
            continue;
        u32 alternative = action->m_flags & (IN_ACTION_MACHINE | IN_ACTION_USER);
        if (action->Apply()) {
            mask |= alternative;
            continue;
        }
        if (!alternative || (mask & (IN_ACTION_MACHINE | IN_ACTION_USER))) {
            if (action->m_flags & IN_ACTION_OPTIONAL)
                continue;
            failed = action;
            break;
        }
        mask |= (alternative & IN_ACTION_MACHINE) ? IN_ACTION_USER : IN_ACTION_MACHINE;
    }
    if (!failed)
        return true;
    for (InAction * action = failed; action; action = list->Prev(action)) {
        if (!Skipped(mask, action->m_flags))
            action->Revert();
    }
    return false;
}

void InRevertActions (InActionList * list, u32 skipAlternative) {
    for (InAction * action = list->Tail(); action; action = list->Prev(action)) {
        if (!(action->m_flags & skipAlternative))
            action->Revert();
    }
}

//============================================================================
// The uninstall batch
//============================================================================
// The exact ANSI form of a path, else that of its short name; a lossy
// conversion would turn unknown characters into '?', a wildcard of "del".
static bool ExactAnsi (const wchar_t * path, unsigned bytes, char * dest) {
    for (unsigned attempt = 0; attempt < 2; ++attempt) {
        wchar_t shortPath[IN_PATH_CHARS];
        const wchar_t * source = path;
        if (attempt) {
            DWORD len = GetShortPathNameW(path, shortPath, arrsize(shortPath));
            if (!len || len >= arrsize(shortPath))
                return false;
            source = shortPath;
        }
        BOOL usedDefault = FALSE;
        int  n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, source, -1, dest, (int)bytes, nullptr, &usedDefault);
        if (n <= 0 || usedDefault)
            continue;
        wchar_t back[IN_PATH_CHARS];
        if (MultiByteToWideChar(CP_ACP, 0, dest, -1, back, arrsize(back)) > 0 && !StrCmp(back, source))
            return true;
    }
    dest[0] = 0;
    return false;
}

// Appends a path with every '%' doubled, so that cmd does not expand it.
static void AppendEscaped (TArray<char> * text, const char * path) {
    for (; *path; ++path) {
        if (*path == '%')
            text->Add('%');
        text->Add(*path);
    }
}

bool InFormatUninstallBatch (const wchar_t * exePath, const wchar_t * batchPath, TArray<char> * text) {
    text->SetCount(0);
    wchar_t folder[IN_PATH_CHARS];
    PathRemoveFilename(folder, exePath, arrsize(folder));
    unsigned len = StrLen(folder);
    while (len > 1 && (folder[len - 1] == L'\\' || folder[len - 1] == L'/') && folder[len - 2] != L':')
        folder[--len] = 0;

    char exe[IN_PATH_CHARS * 2];
    char dir[IN_PATH_CHARS * 2];
    char bat[IN_PATH_CHARS * 2];
    if (!ExactAnsi(exePath, sizeof(exe), exe) || !ExactAnsi(folder, sizeof(dir), dir)
        || !ExactAnsi(batchPath, sizeof(bat), bat))
        return false;

    auto line = [text](const char * before, const char * path, const char * after) {
        text->Append(before, StrLenA(before));
        AppendEscaped(text, path);
        text->Append(after, StrLenA(after));
    };
    line(":l\r\n", "", "");
    line("del \"", exe, "\"\r\n");
    line("if exist \"", exe, "\" goto l\r\n");
    line("rmdir \"", dir, "\"\r\n");
    line("del \"", bat, "\"\r\n");
    return true;
}
