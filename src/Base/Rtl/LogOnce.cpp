// LogOnce: rate-limited logging: one source line's message at most once in ten seconds.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/LogSink.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"

#include <new>
#include <stddef.h>

#define LOG_ONCE_QUIET_MS 10000

// Kept in arrival order, so the entries old enough to forget are always at
// the head.
struct LogOnceEntry {
    TLink        link;
    const char * file;      // compared by address: the caller's __FILE__
    int          line;
    u32          time;      // ms
    wchar_t      text[1];   // the whole text with its terminator
};

// Built on first use and never destroyed, as the other log lists. Guarded by
// the log lock.
typedef LIST_DECL(LogOnceEntry, link) LogOnceList;
alignas(LogOnceList) static u8 s_onceStorage[sizeof(LogOnceList)];

static LogOnceList * OnceList () {
    static LogOnceList * s_once = new (s_onceStorage) LogOnceList;
    return s_once;
}

// True when the message may be written now; it is then remembered.
static bool OnceCheck (const char * file, int line, const wchar_t * text) {
    LogLock();
    LogOnceList * list = OnceList();
    u32           now  = TimeGetMs();
    while (LogOnceEntry * head = list->Head()) {
        if (now - head->time < LOG_ONCE_QUIET_MS)
            break;
        list->Unlink(head);
        MemFree(head);
    }

    bool allowed = true;
    for (LogOnceEntry * entry = list->Head(); entry && allowed; entry = list->Next(entry))
        allowed = !(entry->file == file && entry->line == line && !StrCmp(entry->text, text));
    if (allowed) {
        unsigned       chars = StrLen(text) + 1;
        LogOnceEntry * entry = (LogOnceEntry *)MemAlloc(offsetof(LogOnceEntry, text) + chars * sizeof(wchar_t), 0,
                                                        __FILE__, __LINE__);
        ListInitLink(&entry->link);
        entry->file = file;
        entry->line = line;
        entry->time = now;
        MemCopy(entry->text, text, chars * sizeof(wchar_t));
        list->LinkTail(entry);
    }
    LogUnlock();
    return allowed;
}

// Written at the caller's severity: a refusal of bad data logged once is
// still an Error, only its repeats are held back.
static void OnceLog (int severity, const char * file, int line, const wchar_t * text) {
    if (OnceCheck(file, line, text))
        LogPrintW(severity, L"%s", text);
}

void LogPrintOnce (int severity, const char * file, int line, const char * format, ...) {
    ASSERT(format);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
    wchar_t wide[LOG_CHARS];
    va_list args;
    va_start(args, format);
    LogFormatA(wide, format, args);
    va_end(args);
    OnceLog(severity, file, line, wide);
}

void LogPrintOnceW (int severity, const char * file, int line, const wchar_t * format, ...) {
    ASSERT(format);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
    wchar_t wide[LOG_CHARS];
    va_list args;
    va_start(args, format);
    StrPrintfV(wide, arrsize(wide), format, args);
    va_end(args);
    OnceLog(severity, file, line, wide);
}
