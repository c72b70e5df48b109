// TextInt: what the parts of the coded-text system share: the text context, the encoder, the parser, the
// string cache and the fix-up pass.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Engine/Text/Text.h"

#include <stdarg.h>

struct TextContext;

//============================================================================
// Words (TextCoded.cpp)
//============================================================================
inline bool TextIsParam (wchar_t word) {
    return word >= 0x101 && word <= 0x10F;
}
inline bool TextIsParamNumeric (wchar_t word) {
    return (word >= 0x101 && word <= 0x106) || (word >= 0x10D && word <= 0x10F);
}
inline bool TextIsParamLiteral (wchar_t word) {
    return word >= 0x107 && word <= 0x109;
}
inline bool TextIsParamSegment (wchar_t word) {
    return word >= 0x10A && word <= 0x10C;
}
inline bool TextIsValueWord (wchar_t word) {
    return (word & ~WORD_BIT_MORE) >= WORD_VALUE_BASE;
}
// Where the coded string ends: one past its TERM_FINAL.
inline const wchar_t * TextTerm (const wchar_t * coded) {
    const wchar_t * end = coded;
    while (*end)
        ++end;
    return end + 1;
}
// One past the TERM_FINAL of a buffer holding one complete coded string.
inline const wchar_t * TextBufferTerm (const TextBuffer & buffer) {
    return buffer.Data() + buffer.Count();
}

//============================================================================
// Encoder (TextCoded.cpp). The buffer is empty or holds one complete coded
// string; the parameter lists are those of Text.h.
//============================================================================
void TextEncodeValue (TextBuffer * buffer, u64 value);
void TextEncodeString (TextContext * context, TextBuffer * buffer, u32 stringId, va_list params);
void TextEncodeAppendCoded (TextBuffer * buffer, const wchar_t * codedString);
void TextEncodeFromCoded (TextContext * context, TextBuffer * buffer, const wchar_t * codedString, va_list params);
void TextEncodeNested (TextBuffer * buffer, const wchar_t * codedString);
void TextEncodeFinish (TextBuffer * buffer);

//============================================================================
// Validator and parser (TextCoded.cpp, TextParser.cpp)
//============================================================================
// Deepest nesting of segment parameters that a valid coded string may have.
#define TEXT_MAX_NESTING 16

class CParser {
public:
    // The position after the string's TERM_FINAL, which a valid string
    // makes equal to term. Strict: every error is fatal after the dump of
    // the string. Not strict: every error gives null, never logged; values
    // longer than 3 words or 32 bits (keys: 5 words, 64 bits), nesting
    // deeper than TEXT_MAX_NESTING and, with a context, ids not below its
    // string count and its current language's files are errors too.
    static const wchar_t * Validate (const wchar_t * begin, const wchar_t * term, bool strict,
                                     const TextContext * context = nullptr);
};

// The strict walks of decoding; each returns the position after the
// string's TERM_FINAL and appends what it writes to out.
const wchar_t * TextCollectIds (TextContext * context, const wchar_t * begin, const wchar_t * term,
                                TArray<u32> * ids);
const wchar_t * TextFindKey (TextContext * context, const wchar_t * begin, const wchar_t * term, u32 stringId,
                             u64 * key);
const wchar_t * TextSubstitute (TextContext * context, const wchar_t * begin, const wchar_t * term, u32 stringId,
                                const wchar_t * text, TextBuffer * out, TArray<u32> * ids);
const wchar_t * TextResolveParams (TextContext * context, const wchar_t * begin, const wchar_t * term,
                                   unsigned firstKind, unsigned lastKind, TextResolveFunc resolve, TextBuffer * out);

// Fills "%num1%".."%num6%" and "%str1%".."%str3%" of a string's text from
// the parameters of its reference, which start at params; returns the
// position after them. Text from literal parameters never carries markup:
// each "<" of it is written as U+2039.
const wchar_t * TextFormatString (TextContext * context, const wchar_t * text, const wchar_t * params,
                                  const wchar_t * term, unsigned depth, TextBuffer * out);
// Decimal digits with "[sep]" between groups of three, then "[sing]" for 1, else "[plur]".
void TextFormatNumber (TextBuffer * out, u32 value);
// Logs, before a fatal parse error, the string and the substituted text (if any).
void TextParserDump (const wchar_t * begin, const wchar_t * term, u32 substituteId, const wchar_t * substituteText);

// Parser debug record: the string being parsed, dumped before a fatal error.
struct TextParserDebug {
    const wchar_t * parserDebugDataStart;
    const wchar_t * parserDebugDataTerm;
    u32             substituteId;
    const wchar_t * substituteText;
};

//============================================================================
// Fix-up pass (TextFixup.cpp)
//============================================================================
enum ETextSpanType {
    SPAN_TYPE_FIXUP     = 0,
    SPAN_TYPE_MARKUP    = 1,
    SPAN_TYPE_WORD      = 2,
    SPAN_TYPE_OTHER     = 3,
};
// The kind of a fix-up tag, as the word table gives it.
enum ETextFixupType {
    FIXUP_TYPE_BOUNDARY = 0,    // writes nothing; ends the scans of a noun phrase
    FIXUP_TYPE_ESCAPE   = 1,
    FIXUP_TYPE_FORM     = 2,
    FIXUP_TYPE_PLURAL   = 3,
    FIXUP_TYPE_MARKER   = 4,    // writes nothing; read by the other tags
    FIXUP_TYPE_ARTICLE  = 5,
    FIXUP_TYPE_PARTICLE = 6,
};
struct EventGrFixup;
struct TextSpan {
    const wchar_t *      start;
    const wchar_t *      end;       // the last character, inclusive
    u32                  spanType;
    const EventGrFixup * fixupData;
};
// Appends the rendered text and a terminating 0 to out; what out held before
// is kept. The context's span array is empty before and after.
void TextFixupRun (TextContext * context, TextBuffer * out, const wchar_t * text, unsigned language, unsigned gender);

//============================================================================
// String files and cache (TextCache.cpp, TextRecord.cpp)
//============================================================================
#pragma pack(push, 1)
struct StringHeader {
    u16 bytes;      // the whole record, header included
    u16 base;       // code point of character index 32 when packed
    u8  bits;       // bits per character, 1..16
    u8  reserved;
};
#pragma pack(pop)
static_assert(sizeof(StringHeader) == 6, "string record header");

// Entries unused for longer than this are freed.
#define TEXT_CACHE_IDLE_MS 60000u
// At most this many entries are freed per ageing pass.
#define TEXT_CACHE_FREE_MAX 128u

struct TextFileRecord;
struct TextCacheEntry;

struct TextCache {
    TextDownloadFunc         m_downloadFunc;
    u32                      m_stringsPerFile;
    TArray<TextFileRecord *> m_fileArray[TEXT_LANGUAGES];
    THashBase                m_entryTable;     // TextCacheEntry by {string id, language}
    TListBase                m_ageList;        // oldest first
    TListBase                m_readyList;
    TListBase                m_pendingFiles;
    u32                      m_clock;
    bool                     m_serving;        // ageing and serving never run nested
};

void TextCacheInit (TextCache * cache);
void TextCacheDestroy (TextCache * cache);
// Registers the job as waiting for the string.
void TextCacheRequest (TextContext * context, unsigned language, u32 stringId, TextDecodeJob * job);
// Whether the id lies inside the language's string files.
bool TextCacheHasString (const TextContext * context, unsigned language, u32 stringId);
// Ages, polls and serves (TextCacheAge is this on the calling thread's context).
void TextCacheAgeContext (TextContext * context, u32 elapsedMs);
// The record as characters; valid until the next record is decoded.
const wchar_t * TextDecodeRecord (TextContext * context, const StringHeader * record, u64 key);

//============================================================================
// Decode jobs (TextJob.cpp)
//============================================================================
// The cache hands an arrived string to a waiting job; a null record means
// that the string's file is bad and the job delivers "".
void TextDecodeJobStep (TextContext * context, TextDecodeJob * job, u32 stringId, const StringHeader * record);
// The context's create and destroy procedures: the job lists and table; every job, live or free, is freed.
void TextDecodeJobsInit (TextContext * context);
void TextDecodeJobsDestroy (TextContext * context);

//============================================================================
// The text context (TextApi.cpp): property slot 6 of each event context.
//============================================================================
struct TextContext {
    TListBase       tempInUse;          // temporary buffers of this frame
    u32             tempInUseCount;
    TListBase       tempFree;
    u32             m_freeCount;
    TextParserDebug debug;
    TextCache       cache;
    TArray<u8>      byteScratch;        // deciphered record bodies
    TArray<u32>     decodeIdArray;
    TextBuffer      wideScratch;        // decoded records
    TListBase       liveJobs;
    TListBase       freeJobs;
    THashBase       jobTable;           // live jobs by result function ^ parameter
    TArray<TextSpan> m_spanArray;
    u32             gender;
    u32             language;
    u32             strCount;
    const u32 *     securityBits;       // strCount bits, not owned
};

// The calling thread's context.
TextContext * TextGetContext ();
// Whether the string's record is enciphered.
inline bool TextIsSecure (const TextContext * context, u32 stringId) {
    return context->securityBits && stringId < context->strCount &&
           (context->securityBits[stringId / 32] >> (stringId % 32)) & 1;
}
