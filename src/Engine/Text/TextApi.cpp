// TextApi: the text context in its property slot, the temporary buffers of a frame and the build operations.
#include "Engine/Text/TextInt.h"
#include "Engine/Text/TextForTest.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <stddef.h>

// At most this many temporary buffers are kept free between frames.
#define TEXT_TEMP_FREE_MAX 16u

struct TextTempBuffer {
    TLink      link;
    TextBuffer buffer;

    TextTempBuffer () : buffer(128) {}
};

//============================================================================
// The context
//============================================================================
static void * TextContextCreate () {
    void *        block   = MemAlloc(sizeof(TextContext), MEM_ZERO, __FILE__, __LINE__);
    TextContext * context = new (block) TextContext();
    context->tempInUse.SetLinkOffset((u32)offsetof(TextTempBuffer, link));
    context->tempFree.SetLinkOffset((u32)offsetof(TextTempBuffer, link));
    TextCacheInit(&context->cache);
    context->byteScratch.SetChunk(256);
    context->decodeIdArray.SetChunk(64);
    context->wideScratch.SetChunk(128);
    context->m_spanArray.SetChunk(16);
    TextDecodeJobsInit(context);
    return context;
}

static void FreeTempList (TListBase * list) {
    while (TextTempBuffer * temp = (TextTempBuffer *)list->Head()) {
        temp->~TextTempBuffer();
        MemFree(temp);
    }
}

static void TextContextDestroy (void * object) {
    TextContext * context = (TextContext *)object;
    TextDecodeJobsDestroy(context);
    TextCacheDestroy(&context->cache);
    FreeTempList(&context->tempInUse);
    FreeTempList(&context->tempFree);
    context->~TextContext();
    MemFree(context);
}

namespace {
struct TextRegister {
    TextRegister () {
        PropRegisterCreateProc(PROP_SLOT_TEXT, TextContextCreate);
        PropRegisterDestroyProc(PROP_SLOT_TEXT, TextContextDestroy);
    }
};
}
static TextRegister s_textRegister;

TextContext * TextGetContext () {
    TextContext * context = (TextContext *)PropGet(PROP_SLOT_TEXT);
    if (!context) {
        // Outside every event context (start-up, tests) the default property
        // context gets its text context on first use.
        context = (TextContext *)TextContextCreate();
        PropSet(PROP_SLOT_TEXT, context);
    }
    return context;
}

void TextResetForTest () {
    if (TextContext * context = (TextContext *)PropGet(PROP_SLOT_TEXT)) {
        TextContextDestroy(context);
        PropSet(PROP_SLOT_TEXT, nullptr);
    }
}

//============================================================================
// Temporary buffers
//============================================================================
static TextBuffer * TempTake (TextContext * context) {
    TextTempBuffer * temp = (TextTempBuffer *)context->tempFree.Tail();
    if (temp) {
        --context->m_freeCount;
    } else {
        void * block = MemAlloc(sizeof(TextTempBuffer), MEM_ZERO, __FILE__, __LINE__);
        temp         = new (block) TextTempBuffer();
    }
    context->tempInUse.LinkTail(temp);
    ++context->tempInUseCount;
    temp->buffer.Clear();
    return &temp->buffer;
}

void TextFrameCleanup () {
    TextContext * context = TextGetContext();
    context->tempFree.Splice(&context->tempInUse, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    context->m_freeCount += context->tempInUseCount;
    context->tempInUseCount = 0;
    while (context->m_freeCount > TEXT_TEMP_FREE_MAX) {
        TextTempBuffer * temp = (TextTempBuffer *)context->tempFree.Head();
        temp->~TextTempBuffer();
        MemFree(temp);
        --context->m_freeCount;
    }
}

//============================================================================
// Build operations
//============================================================================
static bool IsValidStrict (const wchar_t * begin, const wchar_t * term) {
    return CParser::Validate(begin, term, true) == term;
}

static const wchar_t * Checked (TextBuffer * buffer) {
    ASSERT_TEXT(IsValidStrict(buffer->Data(), TextBufferTerm(*buffer)),
                "CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term()");
    return buffer->Data();
}

static void CheckAppendTarget (TextBuffer * buffer) {
    ASSERT_TEXT(!buffer->Count() || IsValidStrict(buffer->Data(), TextBufferTerm(*buffer)),
                "!buffer->Count() || (CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term())");
}

static void CheckExisting (const wchar_t * existing) {
    ASSERT(existing);
    ASSERT_TEXT(!existing[0] || IsValidStrict(existing, TextTerm(existing)),
                "!existing[0] || (CParser::Validate(existing, existingTerm, true ) == existingTerm)");
}

static void CheckCoded (const wchar_t * codedString) {
    ASSERT_TEXT(codedString, "codedString");
    ASSERT_TEXT(codedString[0], "codedString[0]");
    ASSERT_TEXT(IsValidStrict(codedString, TextTerm(codedString)),
                "CParser::Validate(codedString, codedString + StrLen(codedString) + 1, true )");
}

// The encoder takes its parameters as a list; a bare reference passes an empty one.
static void EncodeList (TextContext * context, TextBuffer * buffer, u32 stringId, ...) {
    va_list params;
    va_start(params, stringId);
    TextEncodeString(context, buffer, stringId, params);
    va_end(params);
}

static void CopyExisting (TextBuffer * buffer, const wchar_t * existing) {
    if (existing[0])
        buffer->Append(existing, (unsigned)(TextTerm(existing) - existing));
}

const wchar_t * TextBuild (u32 stringId) {
    TextContext * context = TextGetContext();
    TextBuffer *  buffer  = TempTake(context);
    EncodeList(context, buffer, stringId, TEXT_PARAM_END);
    return Checked(buffer);
}

const wchar_t * TextBuildParams (u32 stringId, ...) {
    TextContext * context = TextGetContext();
    TextBuffer *  buffer  = TempTake(context);
    va_list       params;
    va_start(params, stringId);
    TextEncodeString(context, buffer, stringId, params);
    va_end(params);
    return Checked(buffer);
}

const wchar_t * TextBuildFromCoded (const wchar_t * codedString, ...) {
    TextContext * context = TextGetContext();
    TextBuffer *  buffer  = TempTake(context);
    va_list       params;
    va_start(params, codedString);
    TextEncodeFromCoded(context, buffer, codedString, params);
    va_end(params);
    return Checked(buffer);
}

const wchar_t * TextBuildInto (TextBuffer * buffer, u32 stringId) {
    ASSERT(buffer);
    buffer->Clear();
    EncodeList(TextGetContext(), buffer, stringId, TEXT_PARAM_END);
    return Checked(buffer);
}

const wchar_t * TextBuildIntoParams (TextBuffer * buffer, u32 stringId, ...) {
    ASSERT(buffer);
    buffer->Clear();
    va_list params;
    va_start(params, stringId);
    TextEncodeString(TextGetContext(), buffer, stringId, params);
    va_end(params);
    return Checked(buffer);
}

const wchar_t * TextAppend (TextBuffer * buffer, u32 stringId) {
    ASSERT(buffer);
    CheckAppendTarget(buffer);
    EncodeList(TextGetContext(), buffer, stringId, TEXT_PARAM_END);
    return Checked(buffer);
}

const wchar_t * TextAppendParams (TextBuffer * buffer, u32 stringId, ...) {
    ASSERT(buffer);
    CheckAppendTarget(buffer);
    va_list params;
    va_start(params, stringId);
    TextEncodeString(TextGetContext(), buffer, stringId, params);
    va_end(params);
    return Checked(buffer);
}

const wchar_t * TextAppendCoded (TextBuffer * buffer, const wchar_t * codedString) {
    ASSERT(buffer);
    CheckAppendTarget(buffer);
    CheckCoded(codedString);
    TextEncodeAppendCoded(buffer, codedString);
    return Checked(buffer);
}

const wchar_t * TextConcat (const wchar_t * existing, u32 stringId) {
    CheckExisting(existing);
    TextContext * context = TextGetContext();
    TextBuffer *  buffer  = TempTake(context);
    CopyExisting(buffer, existing);
    EncodeList(context, buffer, stringId, TEXT_PARAM_END);
    return Checked(buffer);
}

const wchar_t * TextConcatParams (const wchar_t * existing, u32 stringId, ...) {
    CheckExisting(existing);
    TextContext * context = TextGetContext();
    TextBuffer *  buffer  = TempTake(context);
    CopyExisting(buffer, existing);
    va_list params;
    va_start(params, stringId);
    TextEncodeString(context, buffer, stringId, params);
    va_end(params);
    return Checked(buffer);
}

const wchar_t * TextConcatCoded (const wchar_t * existing, const wchar_t * codedString) {
    CheckExisting(existing);
    CheckCoded(codedString);
    TextBuffer * buffer = TempTake(TextGetContext());
    CopyExisting(buffer, existing);
    TextEncodeAppendCoded(buffer, codedString);
    return Checked(buffer);
}

const wchar_t * TextBuildFromMarkup (const wchar_t * codedString, unsigned firstKind, unsigned lastKind,
                                     TextResolveFunc resolve) {
    CheckCoded(codedString);
    TextContext * context = TextGetContext();
    TextBuffer *  buffer  = TempTake(context);
    TextResolveParams(context, codedString, TextTerm(codedString), firstKind, lastKind, resolve, buffer);
    // The resolve function's strings are outside this call's control: a bad
    // one gives the reference to string 0, never a broken string.
    if (!buffer->Count() || !TextIsValueWord(buffer->Data()[0]) ||
        CParser::Validate(buffer->Data(), TextBufferTerm(*buffer), false) != TextBufferTerm(*buffer)) {
        buffer->Clear();
        EncodeList(context, buffer, 0, TEXT_PARAM_END);
    }
    return Checked(buffer);
}

//============================================================================
// Language, gender and the string count
//============================================================================
unsigned TextGetLanguage () {
    return TextGetContext()->language;
}

void TextSetLanguage (unsigned language) {
    // The language may come from the preferences: a bad one is refused.
    if (language >= TEXT_LANGUAGES) {
        LogPrint(LOG_ERROR, "Text: language %u refused", language);
        return;
    }
    TextGetContext()->language = language;
}

void TextSetGender (unsigned gender) {
    if (gender > 1) {
        LogPrint(LOG_ERROR, "Text: gender %u refused", gender);
        return;
    }
    TextGetContext()->gender = gender;
}

void TextSetStringCount (unsigned count, const u32 * securityBits) {
    TextContext * context = TextGetContext();
    ASSERT(!context->strCount || (context->strCount == count));
    context->strCount     = count;
    context->securityBits = securityBits;
}
