// OsImeId: the active layout's IME: its language and flags, the recognised IMEs and their reading-string offsets.
#include "Base/Os/Win32/Ime/OsImeImm.h"
#include "Base/Os/Win32/Ime/ImeForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <stdlib.h>
#include <string.h>

OsImeLayout g_osImeLayout;

//============================================================================
// Identity of the IME file
//============================================================================
struct ImeIdentity {
    char                      fileName[MAX_PATH];
    u16                       major;
    u16                       minor;
    u32                       versionLs;
    OsImeGetReadingStringProc getReadingString;
    OsImeShowReadingWindowProc showReadingWindow;
};

static bool        s_identityForTest;
static ImeIdentity s_testIdentity;

// Cache of the last layout asked about.
static bool        s_cacheValid;
static u32         s_cacheHkl;
static u32         s_cacheId;
static u32         s_cacheKind;
static ImeIdentity s_cacheIdentity;

// The IME file stays loaded while its entries may be called.
static HMODULE     s_imeModule;

static void FreeImeModule () {
    if (s_imeModule) {
        FreeLibrary(s_imeModule);
        s_imeModule = nullptr;
    }
}

// The file version through version.dll, loaded only for this.
static bool ReadFileVersion (const char * path, u16 * major, u16 * minor, u32 * versionLs) {
    typedef DWORD (WINAPI * SizeProc)(LPCSTR, LPDWORD);
    typedef BOOL  (WINAPI * InfoProc)(LPCSTR, DWORD, DWORD, LPVOID);
    typedef BOOL  (WINAPI * QueryProc)(LPCVOID, LPCSTR, LPVOID *, PUINT);
    HMODULE lib = LoadLibraryW(L"version.dll");
    if (!lib)
        return false;
    SizeProc  sizeProc  = (SizeProc)(void *)GetProcAddress(lib, "GetFileVersionInfoSizeA");
    InfoProc  infoProc  = (InfoProc)(void *)GetProcAddress(lib, "GetFileVersionInfoA");
    QueryProc queryProc = (QueryProc)(void *)GetProcAddress(lib, "VerQueryValueA");
    bool      found     = false;
    DWORD     handle    = 0;
    // The version block of a file is a few kilobytes; anything larger is not one we read.
    DWORD     size      = sizeProc && infoProc && queryProc ? sizeProc(path, &handle) : 0;
    if (size && size <= 64 * 1024) {
        void * block = MEM_ALLOC(size);
        VS_FIXEDFILEINFO * info = nullptr;
        UINT               len  = 0;
        if (infoProc(path, 0, size, block) && queryProc(block, "\\", (void **)&info, &len) && info &&
            len >= sizeof(VS_FIXEDFILEINFO)) {
            *major     = HIWORD(info->dwFileVersionMS);
            *minor     = LOWORD(info->dwFileVersionMS);
            *versionLs = info->dwFileVersionLS;
            found      = true;
        }
        MemFree(block);
    }
    FreeLibrary(lib);
    return found;
}

static void ReadIdentity (u32 hkl, ImeIdentity * identity) {
    memset(identity, 0, sizeof(*identity));
    if (s_identityForTest) {
        *identity = s_testIdentity;
        return;
    }
    // Only layouts of an IME (high nibble E) have a file behind them.
    if ((hkl & 0xF0000000u) != 0xE0000000u || !g_osImeImm.getIMEFileNameA)
        return;
    HKL handle = (HKL)(intptr_t)(i32)hkl;
    UINT len   = g_osImeImm.getIMEFileNameA(handle, identity->fileName, arrsize(identity->fileName) - 1);
    if (!len || len >= arrsize(identity->fileName))
        return;
    identity->fileName[len] = 0;
    ReadFileVersion(identity->fileName, &identity->major, &identity->minor, &identity->versionLs);
    FreeImeModule();
    s_imeModule = LoadLibraryA(identity->fileName);
    if (s_imeModule) {
        identity->getReadingString  = (OsImeGetReadingStringProc)(void *)GetProcAddress(s_imeModule, "GetReadingString");
        identity->showReadingWindow = (OsImeShowReadingWindowProc)(void *)GetProcAddress(s_imeModule, "ShowReadingWindow");
    }
}

// The file part of a path.
static const char * FileNameOf (const char * path) {
    const char * name = path;
    for (const char * s = path; *s; ++s)
        if (*s == '\\' || *s == '/' || *s == ':')
            name = s + 1;
    return name;
}

//============================================================================
// Recognised IMEs
//============================================================================
struct ImeVersion {
    u16 lang;
    u8  major;
    u8  minor;
};

// Versions whose reading string this bridge knows how to find.
static const ImeVersion s_versions[] = {
    { 0x0404, 4, 2 }, { 0x0404, 4, 3 }, { 0x0404, 4, 4 }, { 0x0404, 5, 0 }, { 0x0404, 5, 1 }, { 0x0404, 5, 2 },
    { 0x0404, 6, 0 },
    { 0x0804, 4, 1 }, { 0x0804, 4, 2 }, { 0x0804, 5, 3 }, { 0x0804, 6, 0 },
};

// Without their own reading entry only these files are recognised.
static const char * const s_knownFiles[] = {
    "TINTLGNT.IME", "CINTLGNT.IME", "MSTCIPHA.IME", "PINTLGNT.IME", "MSSCIPYA.IME", "IMSC40W.IME",
};

// Third-party IMEs told apart by the first five characters of their file name.
struct ImeKindName {
    const char * name;
    u32          kind;
};
static const ImeKindName s_kindNames[] = {
    { "winabc.ime", 16 }, { "chenhu4.ime", 32 }, { "pyjj4.ime", 33 }, { "unispim.ime", 34 }, { "unispim5.ime", 34 },
};

static u32 KindOf (u32 hkl, const char * fileName) {
    u32 kind = OsImeDeviceNumber(hkl);
    if (kind <= 5)
        return kind;
    const char * name = FileNameOf(fileName);
    for (const ImeKindName & row : s_kindNames)
        if (!StrCmpIA(name, row.name, 5))
            return row.kind;
    return kind;
}

static u32 IdOf (u32 hkl, const ImeIdentity & identity) {
    u32 langId = hkl & 0xFFFF;
    u32 id     = (u32)identity.major << 24 | (u32)identity.minor << 16 | langId;
    if (identity.getReadingString)
        return id;
    if (!identity.fileName[0])
        return 0;
    const char * name  = FileNameOf(identity.fileName);
    bool         known = false;
    for (const char * file : s_knownFiles)
        known = known || !StrCmpIA(name, file);
    if (!known)
        return 0;
    for (const ImeVersion & row : s_versions)
        if (row.lang == langId && row.major == identity.major && row.minor == identity.minor)
            return id;
    return 0;
}

u32 OsImeGetId (u32 hkl, u32 * kind) {
    if (!s_cacheValid || s_cacheHkl != hkl) {
        ReadIdentity(hkl, &s_cacheIdentity);
        s_cacheHkl   = hkl;
        s_cacheKind  = KindOf(hkl, s_cacheIdentity.fileName);
        s_cacheId    = IdOf(hkl, s_cacheIdentity);
        s_cacheValid = true;
    }
    if (kind)
        *kind = s_cacheKind;
    return s_cacheId;
}

//============================================================================
// Layout change
//============================================================================
void OsImeLayoutChanged (u32 hkl) {
    OsImeLayout & layout = g_osImeLayout;
    u32 langId           = hkl & 0xFFFF;
    layout.hkl           = hkl;
    layout.lang          = OsImeLanguageOf(langId);
    layout.id            = OsImeGetId(hkl, &layout.kind);
    layout.versionLs     = s_cacheIdentity.versionLs;
    layout.getReadingString  = s_cacheIdentity.getReadingString;
    layout.showReadingWindow = s_cacheIdentity.showReadingWindow;
    layout.vertical      = layout.lang == IME_LANG_CHS || layout.lang == IME_LANG_CHT ||
                           layout.lang == IME_LANG_JAPANESE;
    // Simplified Chinese IMEs that are recognised draw their candidates in a row.
    if (layout.lang == IME_LANG_CHS && layout.id)
        layout.vertical = false;
    layout.layoutFlag = layout.lang == IME_LANG_CHT && OsImeDeviceNumber(hkl) == 6 ? 0 : 1;

    wchar_t text[8] = {};
    layout.codePage = 0;
    if (GetLocaleInfoW(MAKELCID(langId, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE, text, arrsize(text)))
        layout.codePage = (u32)wcstoul(text, nullptr, 10);
}

void OsImeLayoutRelease () {
    FreeImeModule();
    s_cacheValid = false;
    memset(&s_cacheIdentity, 0, sizeof(s_cacheIdentity));
    memset(&g_osImeLayout, 0, sizeof(g_osImeLayout));
}

//============================================================================
// Reading string from the private block
//
// The offsets are those of the 32-bit IME builds: the block holds 32-bit
// pointers. A 64-bit process cannot follow them (the IME's own entry is the
// only way there), so there nothing is read at all.
//============================================================================
struct ImeReadingOffsets {
    u32  id;
    u32  blockAbove;    // the block must be larger than this
    u32  first;         // offset of the first pointer in the block
    u32  second;        // offset of R behind the first pointer; 0: the first pointer is R
    u32  length;
    u32  cursor;
    u32  string;
    bool ansi;
};

static const ImeReadingOffsets s_offsets[] = {
    { 0x04010804, 28, 32, 0,  156, 160, 56, false },
    { 0x04020804, 32, 32, 0,  96,  100, 64, false },
    { 0x04020404, 24, 24, 0,  156, 160, 56, false },
    { 0x04030404, 24, 24, 0,  156, 160, 56, false },
    { 0x04040404, 24, 24, 0,  156, 160, 56, false },
    { 0x05000404, 12, 12, 32, 80,  84,  64, true },
    { 0x05010404, 4,  4,  24, 96,  100, 64, false },
    { 0x05020404, 4,  4,  24, 96,  100, 64, false },
    { 0x05030804, 4,  4,  24, 96,  100, 64, false },
    { 0x06000804, 4,  4,  24, 96,  100, 64, false },
};

static u32 ReadU32 (const u8 * at) {
    u32 value;
    memcpy(&value, at, sizeof(value));
    return value;
}

bool OsImeReadPrivateReading (u32 id, const u8 * block, size_t size, wchar_t * dest, unsigned * chars,
                              int * cursor) {
    *chars  = 0;
    *cursor = -1;
    if (sizeof(void *) != 4 || !block)
        return false;
    const ImeReadingOffsets * row = nullptr;
    for (const ImeReadingOffsets & entry : s_offsets)
        if (entry.id == id)
            row = &entry;
    if (!row || size <= row->blockAbove)
        return false;
    u32 first = row->first;
    // The oldest build of the first Simplified Chinese IME keeps it four bytes earlier.
    if (id == 0x04010804 && g_osImeLayout.versionLs < 2)
        first = 28;
    if ((size_t)first + 4 > size)
        return false;
    const u8 * r = (const u8 *)(uintptr_t)ReadU32(block + first);
    if (r && row->second)
        r = (const u8 *)(uintptr_t)ReadU32(r + row->second);
    if (!r)
        return false;
    u32 length = ReadU32(r + row->length);
    u32 caret  = ReadU32(r + row->cursor);
    if (length > IME_STRING_MAX)
        length = IME_STRING_MAX;
    if (id == 0x04010804 && caret > length)
        caret = length;

    unsigned n = 0;
    if (!row->ansi) {
        const wchar_t * s = (const wchar_t *)(r + row->string);
        for (u32 i = 0; i < length; ++i) {
            if (*cursor < 0 && i >= caret)
                *cursor = (int)n;
            dest[n++] = s[i];
        }
    }
    else {
        // The length and cursor count bytes; a lead byte takes two.
        const u8 * s = r + row->string;
        for (u32 i = 0; i < length && n < IME_STRING_MAX;) {
            if (*cursor < 0 && i >= caret)
                *cursor = (int)n;
            int bytes = IsDBCSLeadByteEx(g_osImeLayout.codePage, s[i]) && i + 1 < length ? 2 : 1;
            wchar_t ch = 0;
            if (MultiByteToWideChar(g_osImeLayout.codePage, 0, (const char *)s + i, bytes, &ch, 1) != 1)
                ch = L'?';
            dest[n++] = ch;
            i += bytes;
        }
    }
    *chars = n;
    return true;
}

//============================================================================
// Test seams
//============================================================================
void OsImeSetIdentityForTest (const char * fileName, u16 major, u16 minor, u32 versionLs,
                              OsImeGetReadingStringProc getReadingString) {
    s_cacheValid      = false;
    s_identityForTest = fileName != nullptr;
    memset(&s_testIdentity, 0, sizeof(s_testIdentity));
    if (!fileName)
        return;
    StrCopyA(s_testIdentity.fileName, fileName, arrsize(s_testIdentity.fileName));
    s_testIdentity.major            = major;
    s_testIdentity.minor            = minor;
    s_testIdentity.versionLs        = versionLs;
    s_testIdentity.getReadingString = getReadingString;
}
