// InstallFolderDlg: the install folder picker: the system's folder dialog, else a dialog of our own over the shell namespace.
#include "Base/Os/Win32/Install/InstallInt.h"
#include "Base/Os/Win32/Install/InstallForTest.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

// The system's file dialog object; declared here so that no import library
// of GUIDs is needed.
static const CLSID s_clsidFileOpenDialog
    = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};

// Pick folders, file-system folders only, and the folder must exist.
#define IN_FOLDER_DIALOG_OPTIONS 0x860u

// Test seams (see InstallInt.h).
static InFolderSystemDialogProc s_systemDialogForTest;
static InFolderDialogHook       s_dialogHook;
static void *                   s_dialogHookParam;

//============================================================================
// The system's folder dialog
//============================================================================
static HRESULT ShowSystemDialog (unsigned chars, wchar_t * folder) {
    if (s_systemDialogForTest)
        return s_systemDialogForTest(chars, folder);

    IFileOpenDialog * dialog = nullptr;
    HRESULT           result = CoCreateInstance(s_clsidFileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                                __uuidof(IFileOpenDialog), (void **)&dialog);
    if (FAILED(result))
        return result;
    FILEOPENDIALOGOPTIONS options = 0;
    result                        = dialog->GetOptions(&options);
    if (SUCCEEDED(result))
        result = dialog->SetOptions(options | IN_FOLDER_DIALOG_OPTIONS);
    if (SUCCEEDED(result))
        result = dialog->Show(OsGetAppWindow());
    IShellItem * item = nullptr;
    if (SUCCEEDED(result))
        result = dialog->GetResult(&item);
    wchar_t * path = nullptr;
    if (SUCCEEDED(result))
        result = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (SUCCEEDED(result)) {
        // A path cut to fit would name another folder: refuse it instead.
        if (StrLen(path) < chars) {
            StrCopy(folder, path, chars);
        }
        else {
            LogPrint(LOG_ERROR, "InBrowseForFolder: the chosen folder's path is longer than %u characters", chars);
            result = HRESULT_FROM_WIN32(ERROR_CANCELLED);
        }
        CoTaskMemFree(path);
    }
    if (item)
        item->Release();
    dialog->Release();
    return result;
}

//============================================================================
// The dialog of our own: the template, built in memory
//============================================================================
enum {
    ID_LOCATION_LABEL = 101,
    ID_FOLDERS_LABEL  = 102,
    ID_LOCATION_EDIT  = 103,
    ID_FOLDER_TREE    = 104,
};

#define IN_DLG_BUTTON 0x0080
#define IN_DLG_EDIT   0x0081
#define IN_DLG_STATIC 0x0082

namespace {
// A dialog template written word by word.
struct TemplateWriter {
    WORD * base;
    WORD * at;
    WORD * end;

    void Word (WORD value) {
        ASSERT(at < end);
        *at++ = value;
    }
    void Dword (DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text (const wchar_t * text) {
        do
            Word(*text);
        while (*text++);
    }
    void AlignDword () {
        if ((at - base) & 1)
            Word(0);
    }
};

struct ItemDef {
    WORD            id;
    WORD            classAtom;   // 0: the class name below
    const wchar_t * className;
    short           x, y, cx, cy;
    DWORD           style;
};
}

// Tab order follows the list: each label comes before the control its
// mnemonic moves to.
static const ItemDef s_items[] = {
    {ID_LOCATION_LABEL, IN_DLG_STATIC, nullptr, 7, 7, 299, 9, WS_CHILD | WS_VISIBLE | SS_LEFT},
    {ID_LOCATION_EDIT, IN_DLG_EDIT, nullptr, 7, 18, 299, 14,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ID_FOLDERS_LABEL, IN_DLG_STATIC, nullptr, 7, 38, 299, 9, WS_CHILD | WS_VISIBLE | SS_LEFT},
    {ID_FOLDER_TREE, 0, WC_TREEVIEWW, 7, 49, 299, 102,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT
         | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP},
    {IDOK, IN_DLG_BUTTON, nullptr, 199, 157, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, IN_DLG_BUTTON, nullptr, 256, 157, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};

#define IN_DLG_WIDTH  313
#define IN_DLG_HEIGHT 178
#define IN_DLG_STYLE  (DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU)

// Header, font name and six items with empty titles fit well inside.
#define IN_TEMPLATE_WORDS 256

static void BuildTemplate (WORD * buffer, unsigned words) {
    TemplateWriter out = {buffer, buffer, buffer + words};
    out.Dword(IN_DLG_STYLE);
    out.Dword(0);   // extended style
    out.Word(arrsize(s_items));
    out.Word(0);
    out.Word(0);
    out.Word(IN_DLG_WIDTH);
    out.Word(IN_DLG_HEIGHT);
    out.Word(0);    // no menu
    out.Word(0);    // the dialog class
    out.Text(L"");  // the caption is an install string, set at start
    out.Word(8);
    out.Text(L"MS Sans Serif");
    for (const ItemDef & item : s_items) {
        out.AlignDword();
        out.Dword(item.style);
        out.Dword(0);
        out.Word((WORD)item.x);
        out.Word((WORD)item.y);
        out.Word((WORD)item.cx);
        out.Word((WORD)item.cy);
        out.Word(item.id);
        if (item.classAtom) {
            out.Word(0xFFFF);
            out.Word(item.classAtom);
        }
        else {
            out.Text(item.className);
        }
        out.Text(L"");
        out.Word(0);    // no creation data
    }
}

//============================================================================
// The dialog of our own: state
//============================================================================
namespace {
struct FolderDlg {
    HWND           window;
    HWND           tree;
    HWND           edit;
    HFONT          font;
    bool           ownFont;
    bool           starting;   // the tree's own notifications while it is filled change nothing
    unsigned       chars;
    wchar_t *      result;     // the folder it opened with; the chosen one on OK
    wchar_t        opened[IN_PATH_CHARS];
    IMalloc *      malloc;
    IShellFolder * desktop;
    ITEMIDLIST *   computer;   // to tell the drives among the computer's items
    ITEMIDLIST *   network;    // network places are never offered
};

// The record of one tree item: its full identifier list and the folder it
// is an item of (a reference is held).
struct TreeItemData {
    ITEMIDLIST *   full;
    IShellFolder * parent;
};
}

//============================================================================
// Identifier lists (the shell's memory allocator owns them)
//============================================================================
static unsigned IdListBytes (const ITEMIDLIST * list) {
    unsigned bytes = 0;
    for (const BYTE * at = (const BYTE *)list; ((const SHITEMID *)at)->cb; at += ((const SHITEMID *)at)->cb)
        bytes += ((const SHITEMID *)at)->cb;
    return bytes;
}

// The last item of a list: the identifier relative to its parent folder.
static const ITEMIDLIST * IdListLast (const ITEMIDLIST * list) {
    const BYTE * last = (const BYTE *)list;
    for (const BYTE * at = last; ((const SHITEMID *)at)->cb; at += ((const SHITEMID *)at)->cb)
        last = at;
    return (const ITEMIDLIST *)last;
}

static ITEMIDLIST * IdListAppend (IMalloc * malloc, const ITEMIDLIST * parent, const ITEMIDLIST * item) {
    unsigned head  = parent ? IdListBytes(parent) : 0;
    unsigned tail  = IdListBytes(item);
    BYTE *   bytes = (BYTE *)malloc->Alloc(head + tail + sizeof(USHORT));
    if (!bytes)
        return nullptr;
    if (head)
        memcpy(bytes, parent, head);
    memcpy(bytes + head, item, tail);
    memset(bytes + head + tail, 0, sizeof(USHORT));
    return (ITEMIDLIST *)bytes;
}

static bool IdListEqual (FolderDlg * dlg, const ITEMIDLIST * a, const ITEMIDLIST * b) {
    if (!a || !b)
        return false;
    HRESULT result = dlg->desktop->CompareIDs(0, a, b);
    return SUCCEEDED(result) && (short)HRESULT_CODE(result) == 0;
}

// The display name the shell gives, in whatever form it chose.
static void StrRetToText (IMalloc * malloc, STRRET * name, const ITEMIDLIST * item, unsigned chars, wchar_t * dest) {
    dest[0] = 0;
    switch (name->uType) {
        case STRRET_WSTR:
            StrCopy(dest, name->pOleStr, chars);
            malloc->Free(name->pOleStr);
            break;
        case STRRET_OFFSET:
            OsStrToWide(dest, (const char *)item + name->uOffset, chars);
            break;
        case STRRET_CSTR:
            OsStrToWide(dest, name->cStr, chars);
            break;
    }
}

//============================================================================
// The tree
//============================================================================
static bool IsOfferedComputerItem (const wchar_t * path) {
    if (!path[0] || path[1] != L':')
        return true;    // not a drive: the computer's other items stay
    wchar_t root[4] = {path[0], L':', L'\\', 0};
    switch (GetDriveTypeW(root)) {
        case DRIVE_REMOVABLE:
        case DRIVE_REMOTE:
        case DRIVE_CDROM:
            return false;
    }
    return true;
}

static void InsertItem (FolderDlg * dlg, HTREEITEM parentItem, IShellFolder * folder, const ITEMIDLIST * parentFull,
                        const ITEMIDLIST * item) {
    SFGAOF attributes = SFGAO_HIDDEN | SFGAO_REMOVABLE | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_FOLDER
                      | SFGAO_HASSUBFOLDER | SFGAO_LINK;
    if (FAILED(folder->GetAttributesOf(1, &item, &attributes)))
        return;
    if (attributes & (SFGAO_HIDDEN | SFGAO_REMOVABLE))
        return;
    if (!(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return;

    ITEMIDLIST * full = IdListAppend(dlg->malloc, parentFull, item);
    if (!full)
        return;
    if (IdListEqual(dlg, full, dlg->network)) {
        dlg->malloc->Free(full);
        return;
    }
    if (IdListEqual(dlg, parentFull, dlg->computer)) {
        wchar_t path[MAX_PATH] = {};
        if (!SHGetPathFromIDListW(full, path))
            path[0] = 0;
        if (!IsOfferedComputerItem(path)) {
            dlg->malloc->Free(full);
            return;
        }
    }

    wchar_t text[MAX_PATH];
    STRRET  name = {};
    text[0]      = 0;
    if (SUCCEEDED(folder->GetDisplayNameOf(item, SHGDN_INFOLDER, &name)))
        StrRetToText(dlg->malloc, &name, item, arrsize(text), text);

    UINT        iconFlags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
    SHFILEINFOW info      = {};
    if (attributes & SFGAO_LINK)
        iconFlags |= SHGFI_LINKOVERLAY;
    SHGetFileInfoW((const wchar_t *)full, 0, &info, sizeof(info), iconFlags);
    int image = info.iIcon, openImage = info.iIcon;
    if (attributes & SFGAO_FOLDER) {
        SHFILEINFOW open = {};
        SHGetFileInfoW((const wchar_t *)full, 0, &open, sizeof(open), iconFlags | SHGFI_OPENICON);
        openImage = open.iIcon;
    }

    TreeItemData * data = new TreeItemData;
    data->full          = full;
    data->parent        = folder;
    folder->AddRef();

    TVINSERTSTRUCTW insert     = {};
    insert.hParent             = parentItem;
    insert.hInsertAfter        = TVI_LAST;
    insert.item.mask           = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText        = text;
    insert.item.iImage         = image;
    insert.item.iSelectedImage = openImage;
    insert.item.cChildren      = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
    insert.item.lParam         = (LPARAM)data;
    if (!SendMessageW(dlg->tree, TVM_INSERTITEMW, 0, (LPARAM)&insert)) {
        folder->Release();
        dlg->malloc->Free(full);
        delete data;
    }
}

static TreeItemData * ItemData (HWND tree, HTREEITEM item) {
    TVITEMW query = {};
    query.mask    = TVIF_PARAM;
    query.hItem   = item;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&query))
        return nullptr;
    return (TreeItemData *)query.lParam;
}

static int CALLBACK CompareItems (LPARAM a, LPARAM b, LPARAM folder) {
    HRESULT result = ((IShellFolder *)folder)
                         ->CompareIDs(0, IdListLast(((TreeItemData *)a)->full), IdListLast(((TreeItemData *)b)->full));
    return FAILED(result) ? 0 : (short)HRESULT_CODE(result);
}

static void Expand (FolderDlg * dlg, HTREEITEM item) {
    if (TreeView_GetChild(dlg->tree, item))
        return;
    TreeItemData * data = ItemData(dlg->tree, item);
    if (!data)
        return;

    IShellFolder * folder = nullptr;
    if (!IdListBytes(data->full)) {
        folder = dlg->desktop;
        folder->AddRef();
    }
    else if (FAILED(data->parent->BindToObject(IdListLast(data->full), nullptr, __uuidof(IShellFolder),
                                               (void **)&folder))) {
        folder = nullptr;
    }

    if (folder) {
        IEnumIDList * children = nullptr;
        if (folder->EnumObjects(dlg->window, SHCONTF_FOLDERS, &children) == S_OK && children) {
            ITEMIDLIST * child = nullptr;
            ULONG        fetched;
            while (children->Next(1, &child, &fetched) == S_OK && fetched == 1) {
                InsertItem(dlg, item, folder, data->full, child);
                dlg->malloc->Free(child);
            }
            children->Release();
        }
        TVSORTCB sort    = {};
        sort.hParent     = item;
        sort.lpfnCompare = CompareItems;
        sort.lParam      = (LPARAM)folder;
        SendMessageW(dlg->tree, TVM_SORTCHILDRENCB, 0, (LPARAM)&sort);
        folder->Release();
    }

    if (!TreeView_GetChild(dlg->tree, item)) {
        TVITEMW none   = {};
        none.mask      = TVIF_CHILDREN;
        none.hItem     = item;
        none.cChildren = 0;
        SendMessageW(dlg->tree, TVM_SETITEMW, 0, (LPARAM)&none);
    }
}

static void OnSelect (FolderDlg * dlg, TreeItemData * data) {
    if (dlg->starting || !data)
        return;
    wchar_t path[MAX_PATH] = {};
    wchar_t folder[IN_PATH_CHARS];
    if (SHGetPathFromIDListW(data->full, path) && path[0])
        PathAddFilename(folder, path, IInStrGetLocalizedGameName(), arrsize(folder));
    else
        StrCopy(folder, dlg->opened, arrsize(folder));
    OsSetWindowText(dlg->edit, folder);
}

static void FreeItemData (TreeItemData * data, IMalloc * malloc) {
    if (!data)
        return;
    malloc->Free(data->full);
    data->parent->Release();
    delete data;
}

static void InsertDesktop (FolderDlg * dlg) {
    ITEMIDLIST * root = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(dlg->window, CSIDL_DESKTOP, &root)) || !root)
        return;
    SHFILEINFOW info = {};
    SHGetFileInfoW((const wchar_t *)root, 0, &info, sizeof(info),
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_DISPLAYNAME);
    SHFILEINFOW open = {};
    SHGetFileInfoW((const wchar_t *)root, 0, &open, sizeof(open),
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);

    TreeItemData * data = new TreeItemData;
    data->full          = root;
    data->parent        = dlg->desktop;
    dlg->desktop->AddRef();

    TVINSERTSTRUCTW insert     = {};
    insert.hParent             = TVI_ROOT;
    insert.hInsertAfter        = TVI_LAST;
    insert.item.mask           = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText        = info.szDisplayName;
    insert.item.iImage         = info.iIcon;
    insert.item.iSelectedImage = open.iIcon;
    insert.item.cChildren      = 1;
    insert.item.lParam         = (LPARAM)data;
    if (!SendMessageW(dlg->tree, TVM_INSERTITEMW, 0, (LPARAM)&insert))
        FreeItemData(data, dlg->malloc);
}

//============================================================================
// The dialog of our own: messages
//============================================================================
static HFONT DialogFont (bool * own) {
    if (InFolderIsWin9x()) {
        *own = false;
        return (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    }
    *own = true;
    return CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, L"MS Shell Dlg");
}

static void OnInit (HWND window, FolderDlg * dlg) {
    SetWindowLongPtrW(window, DWLP_USER, (LONG_PTR)dlg);
    dlg->window   = window;
    dlg->tree     = GetDlgItem(window, ID_FOLDER_TREE);
    dlg->edit     = GetDlgItem(window, ID_LOCATION_EDIT);
    dlg->starting = true;
    OsWindowCenter(window);

    static const unsigned s_controls[] = {0, IDOK, IDCANCEL, ID_LOCATION_LABEL, ID_FOLDERS_LABEL};
    static const unsigned s_strings[]  = {3, 6, 7, 1, 2};
    InStringSetDialogTexts(window, arrsize(s_controls), s_controls, s_strings);

    dlg->font = DialogFont(&dlg->ownFont);
    static const int s_fontControls[] = {ID_LOCATION_EDIT, IDOK, IDCANCEL, ID_LOCATION_LABEL, ID_FOLDERS_LABEL};
    for (int id : s_fontControls)
        SendDlgItemMessageW(window, id, WM_SETFONT, (WPARAM)dlg->font, FALSE);

    if (FAILED(SHGetDesktopFolder(&dlg->desktop)))
        dlg->desktop = nullptr;
    if (FAILED(SHGetMalloc(&dlg->malloc)))
        dlg->malloc = nullptr;
    if (dlg->desktop && dlg->malloc) {
        if (FAILED(SHGetSpecialFolderLocation(window, CSIDL_DRIVES, &dlg->computer)))
            dlg->computer = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(window, CSIDL_NETWORK, &dlg->network)))
            dlg->network = nullptr;
        SHFILEINFOW info = {};
        HIMAGELIST  icons
            = (HIMAGELIST)SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        if (icons)
            TreeView_SetImageList(dlg->tree, icons, TVSIL_NORMAL);
        InsertDesktop(dlg);
    }
    else {
        LogPrint(LOG_ERROR, "InBrowseForFolder: the shell namespace is not available");
    }

    OsSetWindowText(dlg->edit, dlg->opened);
    dlg->starting = false;
    if (s_dialogHook)
        s_dialogHook(window, s_dialogHookParam);
}

static void OnOk (FolderDlg * dlg) {
    wchar_t folder[IN_PATH_CHARS];
    folder[0] = 0;
    OsGetWindowText(dlg->edit, folder, arrsize(folder));
    if (!InValidateFolder(dlg->window, arrsize(folder), folder))
        return;
    if (StrLen(folder) >= dlg->chars) {
        LogPrint(LOG_ERROR, "InBrowseForFolder: the chosen folder's path is longer than %u characters", dlg->chars);
        return;
    }
    StrCopy(dlg->result, folder, dlg->chars);
    EndDialog(dlg->window, IDOK);
}

static void OnDestroy (FolderDlg * dlg) {
    if (dlg->font && dlg->ownFont)
        DeleteObject(dlg->font);
    dlg->font = nullptr;
    if (dlg->malloc)
        TreeView_DeleteAllItems(dlg->tree);
    if (dlg->malloc) {
        if (dlg->computer)
            dlg->malloc->Free(dlg->computer);
        if (dlg->network)
            dlg->malloc->Free(dlg->network);
    }
    dlg->computer = dlg->network = nullptr;
    if (dlg->desktop)
        dlg->desktop->Release();
    if (dlg->malloc)
        dlg->malloc->Release();
    dlg->desktop = nullptr;
    dlg->malloc  = nullptr;
    SetWindowLongPtrW(dlg->window, DWLP_USER, 0);
}

static INT_PTR OnNotify (FolderDlg * dlg, NMHDR * header) {
    if (header->idFrom != ID_FOLDER_TREE)
        return FALSE;
    // The tree speaks wide to a wide dialog; the narrow codes are taken too,
    // since only the item handles and records are read.
    NMTREEVIEWW * note = (NMTREEVIEWW *)header;
    switch (header->code) {
        case TVN_ITEMEXPANDINGW:
        case TVN_ITEMEXPANDINGA:
            if (note->action & TVE_EXPAND)
                Expand(dlg, note->itemNew.hItem);
            return FALSE;
        case TVN_SELCHANGEDW:
        case TVN_SELCHANGEDA:
            OnSelect(dlg, (TreeItemData *)note->itemNew.lParam);
            return FALSE;
        case TVN_DELETEITEMW:
        case TVN_DELETEITEMA:
            if (dlg->malloc)
                FreeItemData((TreeItemData *)note->itemOld.lParam, dlg->malloc);
            return FALSE;
    }
    return FALSE;
}

static INT_PTR CALLBACK FolderDlgProc (HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    FolderDlg * dlg = (FolderDlg *)GetWindowLongPtrW(window, DWLP_USER);
    switch (message) {
        case WM_INITDIALOG:
            OnInit(window, (FolderDlg *)lparam);
            return TRUE;    // the focus goes to the edit box, the first stop

        case WM_COMMAND:
            if (!dlg)
                return FALSE;
            switch (LOWORD(wparam)) {
                case IDOK:
                    OnOk(dlg);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(window, IDCANCEL);
                    return TRUE;
            }
            return FALSE;

        case WM_NOTIFY:
            return dlg ? OnNotify(dlg, (NMHDR *)lparam) : FALSE;

        case WM_DESTROY:
            if (dlg)
                OnDestroy(dlg);
            return FALSE;
    }
    return FALSE;
}

static bool ShowOwnDialog (unsigned chars, wchar_t * folder) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    WORD buffer[IN_TEMPLATE_WORDS] = {};
    BuildTemplate(buffer, arrsize(buffer));

    wchar_t   copy[IN_PATH_CHARS];
    FolderDlg dlg = {};
    StrCopy(copy, folder, arrsize(copy));
    StrCopy(dlg.opened, folder, arrsize(dlg.opened));
    dlg.chars  = chars < arrsize(copy) ? chars : arrsize(copy);
    dlg.result = copy;

    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (const DLGTEMPLATE *)buffer,
                                             OsGetAppWindow(), FolderDlgProc, (LPARAM)&dlg);
    ASSERT(result != -1);
    if (result != IDOK)
        return false;
    StrCopy(folder, copy, chars);
    return true;
}

//============================================================================
// Choosing a folder
//============================================================================
bool InBrowseForFolder (unsigned chars, wchar_t * folder) {
    ASSERT(folder);
    ASSERT(chars);
    HRESULT init   = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT result = ShowSystemDialog(chars, folder);
    if (SUCCEEDED(init))
        CoUninitialize();

    if (SUCCEEDED(result))
        return true;
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return false;
    return ShowOwnDialog(chars, folder);
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
void InFolderSetSystemDialogForTest (InFolderSystemDialogProc proc) {
    s_systemDialogForTest = proc;
}
void InFolderSetDialogHookForTest (InFolderDialogHook hook, void * param) {
    s_dialogHook      = hook;
    s_dialogHookParam = param;
}
