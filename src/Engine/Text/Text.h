// Text: the coded-text system: coded strings (the word format of every text, also on the wire), their
// building and checking, and their asynchronous decoding into the current language from the string files.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

//============================================================================
// The word format
//============================================================================
// A coded string is an array of 16-bit words ending in TERM_FINAL. On this
// platform wchar_t is 16 bits, so coded strings travel as wide strings.
enum ETextWord {
    TERM_FINAL          = 0,        // ends the coded string
    TERM_INTERMEDIATE   = 1,        // ends a literal run, a literal parameter or a nested segment
    CONCAT_CODED        = 2,        // before every string reference but the first of a segment
    CONCAT_LITERAL      = 3,        // opens a literal run
    STRING_CHAR_FIRST   = 10,       // the lowest literal character
    WORD_VALUE_BASE     = 0x100,    // a value digit d is the word 0x100 + d
    WORD_BIT_MORE       = 0x8000,   // set on every digit of a value but the last
};

// Values are written in this base, most significant digit first.
#define TEXT_VALUE_RADIX 0x7F00u

// Parameter kinds; the parameter word is 0x100 + kind.
enum ETextParam {
    TEXT_PARAM_END          = 0,    // ends a parameter list; never written
    TEXT_PARAM_NUM1         = 1,    // 1..6: an unsigned 32-bit number, "%num1%".."%num6%"
    TEXT_PARAM_NUM6         = 6,
    TEXT_PARAM_STR1         = 7,    // 7..9: a zero-terminated wide text, "%str1%".."%str3%"
    TEXT_PARAM_STR3         = 9,
    TEXT_PARAM_CODED1       = 10,   // 10..12: a coded string shown as "%str1%".."%str3%"
    TEXT_PARAM_CODED3       = 12,
    TEXT_PARAM_REF1         = 13,   // 13..15: a number that TextBuildFromMarkup resolves into kinds 10..12
    TEXT_PARAM_REF3         = 15,
};

// The number of strings of the string files and of the security bits.
#define TEXT_STRING_COUNT 100298u
// Language slots; ids 0 English, 1 Korean, 2 French, 3 German, 4 Italian, 5 Spanish have fix-up rules.
#define TEXT_LANGUAGES 18

//============================================================================
// Building coded strings
//
// A parameter list is a run of (int kind, value) pairs ended by kind 0: the
// value is an unsigned for kinds 1..6 and 13..15, a const wchar_t * text for
// 7..9 and a const wchar_t * coded string for 10..12.
//
// Results marked temporary live in a buffer of the calling thread's text
// context until its next TextFrameCleanup; each call takes its own buffer.
//============================================================================
typedef TArray<wchar_t> TextBuffer;

const wchar_t * TextBuild (u32 stringId);                                       // temporary
const wchar_t * TextBuildParams (u32 stringId, ...);                            // temporary
const wchar_t * TextBuildFromCoded (const wchar_t * codedString, ...);          // temporary: its first reference
const wchar_t * TextBuildInto (TextBuffer * buffer, u32 stringId);
const wchar_t * TextBuildIntoParams (TextBuffer * buffer, u32 stringId, ...);
const wchar_t * TextAppend (TextBuffer * buffer, u32 stringId);
const wchar_t * TextAppendParams (TextBuffer * buffer, u32 stringId, ...);
const wchar_t * TextAppendCoded (TextBuffer * buffer, const wchar_t * codedString);
const wchar_t * TextConcat (const wchar_t * existing, u32 stringId);           // temporary
const wchar_t * TextConcatParams (const wchar_t * existing, u32 stringId, ...); // temporary
const wchar_t * TextConcatCoded (const wchar_t * existing, const wchar_t * codedString); // temporary

// Turns a number into a coded string (null: none).
typedef const wchar_t * (* TextResolveFunc)(u32 value);
// Temporary: numeric parameters of kinds firstKind..lastKind (at most three) resolved into nested
// coded strings; a reference to string 0 when the result is not valid.
const wchar_t * TextBuildFromMarkup (const wchar_t * codedString, unsigned firstKind, unsigned lastKind,
                                     TextResolveFunc resolve);

// True when the text is a valid coded string; never fatal, so it checks what servers send.
bool TextValidateCoded (const wchar_t * text);

//============================================================================
// Decoding
//============================================================================
// Called with the decoded text, valid only during the call.
typedef void (* TextResultFunc)(void * param, const wchar_t * text);

struct TextDecodeJob;
// Starts decoding in the context's current language and gender. The result
// function may run before TextDecode returns. A string that is not a valid
// coded string is logged and delivered as "".
TextDecodeJob * TextDecode (const wchar_t * codedString, TextResultFunc resultFunc, void * param);
// Every live job started with this pair is forgotten: its result function is never called.
void            TextDecodeCancel (TextResultFunc resultFunc, void * param);

unsigned TextGetLanguage ();
void     TextSetLanguage (unsigned language);
// 0 or 1; 1 selects the alternative forms of the fix-up pass.
void     TextSetGender (unsigned gender);

//============================================================================
// The context's set-up and its per-frame work
//============================================================================
// The string count and one bit per string id, set for the strings whose
// records are enciphered (the bits are not copied). Once; a second call
// must pass the same count.
void TextSetStringCount (unsigned count, const u32 * securityBits);

// Asks for an archive file; called at most once per string file.
typedef void (* TextDownloadFunc)(u32 archiveFileId);
void TextSetDownloadFunc (TextDownloadFunc downloadFunc, unsigned stringsPerFile);
// The language's string files, as archive paths; once per language.
void TextSetStringFiles (unsigned language, unsigned count, const wchar_t * const * files);

// Advances the cache clock, frees strings unused for a minute, polls the
// files being fetched and hands arrived strings to their jobs.
void TextCacheAge (u32 elapsedMs);
// End of frame: the temporary results of this frame are released.
void TextFrameCleanup ();
