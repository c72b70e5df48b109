// OsImeImm: what the input-method manager files of the input-method bridge share (entries, layout, state).
#pragma once

#include "Base/Os/Win32/Ime/OsImeInt.h"

#include <windows.h>
#include <imm.h>

//============================================================================
// The input-method manager's entries, loaded from "imm32.dll" at run time
//============================================================================
// The head of the manager's input context up to the IME's private block;
// the system headers of the cross compiler do not carry it.
struct OsImeInputContext {
    HWND            hWnd;
    BOOL            fOpen;
    POINT           ptStatusWndPos;
    POINT           ptSoftKbdPos;
    LOGFONTW        lfFont;         // the larger of the narrow and wide forms of the union
    COMPOSITIONFORM cfCompForm;
    CANDIDATEFORM   cfCandForm[4];
    HIMCC           hCompStr;
    HIMCC           hCandInfo;
    HIMCC           hGuideLine;
    HIMCC           hPrivate;
};

// The IME's own reading-string entries, exported by some IME files.
typedef UINT (WINAPI * OsImeGetReadingStringProc)(HIMC, UINT, LPWSTR, PINT, BOOL *, PUINT);
typedef BOOL (WINAPI * OsImeShowReadingWindowProc)(HIMC, BOOL);

// Null entries are missing: what needs them does nothing.
struct OsImeImmProcs {
    HIMC  (WINAPI * getContext)(HWND);
    OsImeInputContext * (WINAPI * lockIMC)(HIMC);
    BOOL  (WINAPI * unlockIMC)(HIMC);
    BOOL  (WINAPI * releaseContext)(HWND, HIMC);
    HIMC  (WINAPI * associateContext)(HWND, HIMC);
    HIMC  (WINAPI * createContext)();
    BOOL  (WINAPI * destroyContext)(HIMC);
    void * (WINAPI * lockIMCC)(HIMCC);
    BOOL  (WINAPI * unlockIMCC)(HIMCC);
    DWORD (WINAPI * getIMCCSize)(HIMCC);
    BOOL  (WINAPI * getConversionStatus)(HIMC, DWORD *, DWORD *);
    BOOL  (WINAPI * getOpenStatus)(HIMC);
    LONG  (WINAPI * getCompositionStringW)(HIMC, DWORD, void *, DWORD);
    DWORD (WINAPI * getCandidateListW)(HIMC, DWORD, CANDIDATELIST *, DWORD);
    UINT  (WINAPI * getIMEFileNameA)(HKL, LPSTR, UINT);
    UINT  (WINAPI * getVirtualKey)(HWND);
    BOOL  (WINAPI * notifyIME)(HIMC, DWORD, DWORD, DWORD);
    BOOL  (WINAPI * disableTextFrameService)(DWORD);
    void  (WINAPI * ctfImmRestoreToolbarWnd)(DWORD);
    DWORD (WINAPI * ctfImmHideToolbarWnd)();
};

// Filled while the manager is loaded; all null otherwise.
extern OsImeImmProcs g_osImeImm;

//============================================================================
// The active layout and the IME behind it
//============================================================================
struct OsImeLayout {
    u32  hkl;               // low 32 bits of the layout handle
    u32  lang;              // IME_LANG_*
    bool vertical;          // the candidate list is drawn in a column
    u32  layoutFlag;        // third word of candidate payloads
    u32  codePage;          // the IME's ANSI code page (narrow strings)
    u32  id;                // OsImeGetId: 0 for an IME that is not recognised
    u32  kind;              // device number, or the kind of a known third-party IME
    u32  versionLs;         // least significant 32 bits of the IME file's version
    OsImeGetReadingStringProc  getReadingString;
    OsImeShowReadingWindowProc showReadingWindow;
};
extern OsImeLayout g_osImeLayout;

// Recomputes the layout's language, flags, code page and IME identity.
void OsImeLayoutChanged (u32 hkl);
// Lets go of the IME file and forgets the layout.
void OsImeLayoutRelease ();
// The recognised-IME identifier and kind of the layout (cached per layout handle).
u32  OsImeGetId (u32 hkl, u32 * kind);
// The device number of a layout handle (high word, low 13 bits).
inline u32 OsImeDeviceNumber (u32 hkl) { return (hkl >> 16) & 0x1FFF; }

//============================================================================
// Composition, candidates, reading string (the game window's thread only)
//============================================================================
// The composition state lives for the process once created.
void OsImeStateCreate ();
void OsImeStateDestroy ();
void OsImeStateSetText (const wchar_t * text, unsigned chars);
void OsImeStateSetSelection (unsigned cursor, unsigned start, unsigned end);

// WM_IME_COMPOSITION with a context: updates the state from the manager.
// Traditional Chinese of an IME not recognised posts its composition as a
// reading string instead.
void OsImeCompositionUpdate (HWND window, HIMC himc, u32 flags);
// WM_IME_ENDCOMPOSITION: the composition collapses onto its end.
void OsImeCompositionEnd ();
// A snapshot of the state as the composition record's payload.
OsImeComposition * OsImeCompositionSnapshot ();

// The candidate list of the context as a payload; null when there is none.
OsImeCandidates * OsImeCandidatesRead (HIMC himc);
// The reading string of the context as a payload (empty when it cannot be read).
OsImeReading * OsImeReadingRead (HIMC himc);

// Record type 9 for the context's open state and conversion mode.
void OsImeIndicator (HIMC himc, OsInputRecord * osMsg);

// The key state the bridge reads (GetKeyState, or a test's replacement).
SHORT OsImeKeyState (int vk);

// Strings read from the input method are cut here.
#define IME_STRING_MAX 255

//============================================================================
// Private-context reading offsets (32-bit layouts)
//============================================================================
// The reading string from an IME's private block of `size` bytes, read by the
// recognised identifier's offsets. Only a 32-bit process can follow the
// pointers inside; elsewhere false and nothing is read.
bool OsImeReadPrivateReading (u32 id, const u8 * block, size_t size, wchar_t * dest, unsigned * chars,
                              int * cursor);
