// TextJob: asynchronous decode jobs: fetching the strings a coded string names, substituting them and the fix-up pass.
#include "Engine/Text/TextInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <new>
#include <stddef.h>

struct TextDecodeJob {
    TextResultFunc resultFunc;
    void *         param;
    unsigned       current;         // index of the buffer holding the string as far as decoded
    TextBuffer     m_buffer[2];
    u32            language;
    u32            m_pendingCount;
    u32            gender;
    bool           failed;          // delivers "" once its steps are done
    THashLink      m_hashLink;
    TLink          link;            // live or free list

    TextDecodeJob () : m_buffer{ TextBuffer(128), TextBuffer(128) } {}
};

// The longest text a decode may reach while its strings are substituted.
#define TEXT_DECODE_MAX_WORDS 65536u

static u32 JobHash (TextResultFunc resultFunc, void * param) {
    u64 value = (u64)(uintptr_t)resultFunc ^ (u64)(uintptr_t)param;
    return (u32)value ^ (u32)(value >> 32);
}

void TextDecodeJobsInit (TextContext * context) {
    context->liveJobs.SetLinkOffset((u32)offsetof(TextDecodeJob, link));
    context->freeJobs.SetLinkOffset((u32)offsetof(TextDecodeJob, link));
    context->jobTable.SetLinkOffset((u32)offsetof(TextDecodeJob, m_hashLink));
    context->jobTable.HashSetSlotCount(8);
}

static void FreeJobList (TListBase * list) {
    while (TextDecodeJob * job = (TextDecodeJob *)list->Head()) {
        job->~TextDecodeJob();
        MemFree(job);
    }
}

void TextDecodeJobsDestroy (TextContext * context) {
    context->jobTable.HashClear();
    FreeJobList(&context->liveJobs);
    FreeJobList(&context->freeJobs);
}

// Logs a text that must not be shown, its code units eight to a line.
static void LogInvalidText (const wchar_t * text) {
    LogPrint(LOG_ERROR, "Invalid string:");
    char     line[8 * 5 + 1];
    unsigned used = 0;
    for (const wchar_t * unit = text; *unit; ++unit) {
        static const char kDigits[] = "0123456789abcdef";
        unsigned          value     = (unsigned)*unit;
        line[used++]                = kDigits[(value >> 12) & 15];
        line[used++]                = kDigits[(value >> 8) & 15];
        line[used++]                = kDigits[(value >> 4) & 15];
        line[used++]                = kDigits[value & 15];
        line[used++]                = ' ';
        if (used == 8 * 5) {
            line[used] = 0;
            LogPrint(LOG_ERROR, "%s", line);
            used = 0;
        }
    }
    if (used) {
        line[used] = 0;
        LogPrint(LOG_ERROR, "%s", line);
    }
}

// Whether a decoded text holds a unit that may not be shown: below 32 but the line feed.
static bool HasControlUnit (const wchar_t * text) {
    for (const wchar_t * unit = text; *unit; ++unit) {
        if (*unit < 32 && *unit != 10)
            return true;
    }
    return false;
}

// Units 1..9 cannot stand in a literal run: a record holding one is refused
// before it reaches the parser.
static bool HasWordUnit (const wchar_t * text) {
    for (const wchar_t * unit = text; *unit; ++unit) {
        if (*unit < STRING_CHAR_FIRST)
            return true;
    }
    return false;
}

static void JobRelease (TextContext * context, TextDecodeJob * job) {
    ASSERT(job->m_pendingCount);
    if (--job->m_pendingCount)
        return;

    const wchar_t * text = L"";
    if (!job->failed) {
        TextBuffer * source = &job->m_buffer[job->current];
        job->current        = 1 - job->current;
        TextBuffer * dest   = &job->m_buffer[job->current];
        dest->Clear();
        TextFixupRun(context, dest, source->Data(), job->language, job->gender);
        ASSERT_TEXT(dest->Count(), "dest->Count()");
        ASSERT_TEXT(!*dest->Top(), "!*dest->Top()");
        text = dest->Data();
        if (HasControlUnit(text)) {
            LogInvalidText(text);
            text = L"";
        }
    }

    // Out of the table before the call, so that a cancel or a new decode
    // inside the result function can neither find nor reuse this job.
    TextResultFunc resultFunc = job->resultFunc;
    void *         param      = job->param;
    if (job->m_hashLink.IsLinked())
        context->jobTable.HashRemove(job);
    job->resultFunc = nullptr;
    job->param      = nullptr;
    if (resultFunc)
        resultFunc(param, text);
    job->failed = false;
    context->freeJobs.LinkTail(job);
}

static void RequestCollected (TextContext * context, TextDecodeJob * job) {
    for (u32 id : context->decodeIdArray) {
        ++job->m_pendingCount;
        TextCacheRequest(context, job->language, id, job);
    }
    context->decodeIdArray.Clear();
}

void TextDecodeJobStep (TextContext * context, TextDecodeJob * job, u32 stringId, const StringHeader * record) {
    if (!record)
        job->failed = true;
    if (job->failed) {
        JobRelease(context, job);
        return;
    }

    TextBuffer * source = &job->m_buffer[job->current];
    job->current        = 1 - job->current;
    TextBuffer * dest   = &job->m_buffer[job->current];
    dest->Clear();
    const wchar_t * sourceTerm = TextBufferTerm(*source);
    ASSERT_TEXT(CParser::Validate(source->Data(), sourceTerm, true) == sourceTerm,
                "CParser::Validate(sourceBuffer.Ptr(), sourceBuffer.Term(), true ) == sourceBuffer.Term()");

    u64 key = 0;
    TextFindKey(context, source->Data(), sourceTerm, stringId, &key);
    const wchar_t * text = TextDecodeRecord(context, record, key);
    if (HasWordUnit(text)) {
        LogInvalidText(text);
        job->failed = true;
        JobRelease(context, job);
        return;
    }

    ASSERT(!context->decodeIdArray.Count());
    TextSubstitute(context, source->Data(), sourceTerm, stringId, text, dest, &context->decodeIdArray);
    // A string whose placeholders repeat a nested parameter multiplies it at
    // every level of nesting: a coded string from a player may not grow the
    // text without bound.
    if (dest->Count() > TEXT_DECODE_MAX_WORDS) {
        LogPrint(LOG_ERROR, "Text: decoded string %u grew past %u words", stringId, TEXT_DECODE_MAX_WORDS);
        context->decodeIdArray.Clear();
        job->failed = true;
        JobRelease(context, job);
        return;
    }
    const wchar_t * destTerm = TextBufferTerm(*dest);
    ASSERT_TEXT(CParser::Validate(dest->Data(), destTerm, true) == destTerm,
                "CParser::Validate(destBuffer.Ptr(), destBuffer.Term(), true ) == destBuffer.Term()");
    RequestCollected(context, job);
    JobRelease(context, job);
}

TextDecodeJob * TextDecode (const wchar_t * codedString, TextResultFunc resultFunc, void * param) {
    ASSERT_TEXT(codedString, "codedString");
    ASSERT_TEXT(resultFunc, "resultFunc");
    TextContext * context = TextGetContext();

    TextDecodeJob * job = (TextDecodeJob *)context->freeJobs.Tail();
    if (!job) {
        void * block = MemAlloc(sizeof(TextDecodeJob), MEM_ZERO, __FILE__, __LINE__);
        job          = new (block) TextDecodeJob();
    }
    context->liveJobs.LinkTail(job);
    job->resultFunc = resultFunc;
    job->param      = param;
    context->jobTable.HashAdd(job, JobHash(resultFunc, param));

    ASSERT_TEXT(!job->m_pendingCount, "!m_pendingCount");
    job->language       = context->language;
    job->gender         = context->gender;
    job->m_pendingCount = 1;
    job->current        = 0;
    job->failed         = false;

    // Coded strings come from servers and players: a bad one, or one naming
    // strings that this language does not have, is shown as nothing.
    const wchar_t * term = TextTerm(codedString);
    if (!TextIsValueWord(codedString[0]) || CParser::Validate(codedString, term, false, context) != term) {
        LogPrint(LOG_ERROR, "Text: cannot decode an invalid coded string (%u words)",
                 (unsigned)(term - codedString));
        job->failed = true;
        JobRelease(context, job);
        return job;
    }

    TextBuffer * buffer = &job->m_buffer[0];
    buffer->Clear();
    buffer->Append(codedString, (unsigned)(term - codedString));
    ASSERT(!context->decodeIdArray.Count());
    TextCollectIds(context, buffer->Data(), TextBufferTerm(*buffer), &context->decodeIdArray);
    ASSERT_TEXT(context->decodeIdArray.Count(), "context->decodeIdArray.Count()");
    RequestCollected(context, job);

    TextCacheAgeContext(context, 0);
    JobRelease(context, job);
    return job;
}

void TextDecodeCancel (TextResultFunc resultFunc, void * param) {
    TextContext * context = TextGetContext();
    u32           hash    = JobHash(resultFunc, param);
    for (;;) {
        TextDecodeJob * job = (TextDecodeJob *)context->jobTable.FindIf(hash, [&](void * node) {
            const TextDecodeJob * candidate = (const TextDecodeJob *)node;
            return candidate->resultFunc == resultFunc && candidate->param == param;
        });
        if (!job)
            break;
        context->jobTable.HashRemove(job);
        job->resultFunc = nullptr;
        job->param      = nullptr;
        // A job still waiting finishes its steps silently and is freed by its last release.
        if (!job->m_pendingCount)
            context->freeJobs.LinkTail(job);
    }
}
