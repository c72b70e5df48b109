// OsImeInt: what the input-method manager and text-services halves of the input-method bridge share.
#pragma once

#include "Base/Os/Win32/Ime/OsIme.h"

// Touched only by the game window's thread.
struct OsImeFlags {
    bool textServicesMode;  // text services handle everything; the input-method manager path is idle
    bool enabled;           // the user interface enabled the input method (the client's document has the focus)
    bool clientDraws;       // OsImeEnable: the client draws the input method's windows
    bool shuttingDown;      // no more records
};
extern OsImeFlags g_osImeFlags;

// The input-method language (IME_LANG_*) of a language identifier.
unsigned OsImeLanguageOf (unsigned langId);

// Appends a message of the composition range to the input buffer as if the
// window had received it; the payload (a MemAlloc block or null) goes with it.
void OsImePost (OsWindowHandle window, u32 message, u32 wParam, u32 lParam, void * payload);
// Posts a ready record (message OS_INPUT_MSG_IME_FIRST, a copy of the record as its payload).
void OsImePostRecord (OsWindowHandle window, const OsInputRecord & record);

// Payload builders; each returns a MemAlloc block.
OsImeComposition * OsImeMakeComposition (const OsImeComposition & head, const wchar_t * text, unsigned textChars,
                                         const OsImeClause * clauses);
// Strings lose every character of value 32 or below and are cut at 255
// characters; the record is zero-filled.
OsImeCandidates *  OsImeMakeCandidates (const OsImeCandidates & head, const wchar_t * const * strings,
                                        unsigned count);
OsImeReading *     OsImeMakeReading (bool horizontal, const wchar_t * text, unsigned chars, int cursor);
