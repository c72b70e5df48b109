// OsIme: the input-method bridge: composition, candidates and reading string of East-Asian input as input records.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Payloads of the composition records (MemAlloc blocks the consumer frees)
//============================================================================
// OS_INPUT_IME_COMPOSITION. Word 4 is the Korean block-cursor flag of the
// input-method manager, the interim flag of text services.
struct OsImeComposition {
    u32 start;              // composition start in the text (characters)
    u32 end;
    u32 cursor;
    u32 composing;
    u32 korean;
    u32 clauseCount;
    u32 textBytes;          // UTF-16 text with its terminator
    u32 clauseBytes;        // clauseCount * sizeof(OsImeClause)
    // then the text, then the clauses
};
static_assert(sizeof(OsImeComposition) == 32, "eight words");

struct OsImeClause {
    u32 start;              // absolute positions in the text
    u32 end;
    u32 attribute;          // 0..5, 6 for anything else
};
static_assert(sizeof(OsImeClause) == 12, "three words");

// OS_INPUT_IME_CANDIDATES and OS_INPUT_IME_CANDIDATES_OPEN.
struct OsImeCandidates {
    u32 vertical;
    u32 total;              // candidates in the whole list
    u32 layoutFlag;
    i32 selected;           // -1 when the input method gives no usable selection
    u32 pageStart;
    u32 pageSize;
    u32 strings;            // strings of this page that follow
    u32 stringBytes;
    // then the page's strings, UTF-16, each terminated
};
static_assert(sizeof(OsImeCandidates) == 32, "eight words");

// OS_INPUT_IME_READING.
struct OsImeReading {
    u32 horizontal;         // the reading is shown in one row
    u32 chars;
    i32 cursor;             // -1 when none
    u32 bytes;              // 4 per character
    // then one u32 per character (a UTF-16 unit, upper half 0)
};
static_assert(sizeof(OsImeReading) == 16, "four words");

// Input-method languages (the indicator's flag).
enum {
    IME_LANG_NONE     = 0,
    IME_LANG_KOREAN   = 1,
    IME_LANG_CHT      = 2,
    IME_LANG_CHS      = 3,
    IME_LANG_JAPANESE = 4,
};

//============================================================================
// Life with the game window
//============================================================================
// Chooses between text services and the input-method manager; when the game window is created.
void OsImeInitialize ();
// Attaches to the game window; the input method starts disabled.
void OsImeSetWindow (OsWindowHandle window);
void OsImeWindowDestroyed (OsWindowHandle window);

//============================================================================
// The focused edit control's mirror
//============================================================================
void OsImeSetText (const wchar_t * text, unsigned chars);
void OsImeSetEditSelection (unsigned cursor, unsigned start, unsigned end);
// Where the caret is (window pixels, y from the top); text services only, 0 otherwise.
int  OsImeSetCompositionInfo (int left, int top, int right, int bottom);
// Page Down and Page Up presses that turn the candidate page.
void OsImeSendKey ();
void OsImeSendKey2 ();

//============================================================================
// Commands of the user interface (the device's input-method command)
//============================================================================
// Whether the client draws the input method's windows (text services).
void OsImeEnable (bool on);
void OsImeCmd0 (OsWindowHandle window);                             // disable
void OsImeCmd1 (OsWindowHandle window);                             // enable
void OsImeCmdCandidatePos (OsWindowHandle window, u32 value);       // close the candidate list
void OsImeCmd3 (OsWindowHandle window, u32 list, u32 index);        // pick a candidate
void OsImeCmd4 (OsWindowHandle window, u32 list, u32 index);        // pick it and start the page there
void OsImeCmdReset5 (OsWindowHandle window);                        // cancel the composition
void OsImeCmdReset6 (OsWindowHandle window);                        // complete it
