// Log: formatting of log lines and their delivery to the registered sinks.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/LogSink.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Os/Win32/OsStr.h"

#include <atomic>

static const unsigned LOG_SINKS = 4;

static std::atomic<LogSinkProc> s_sinks[LOG_SINKS];

// Built on first use: lines may be logged during static initialisation.
static OsCritSect * GetLogLock () {
    static struct LockHolder {
        OsCritSect cs;
        LockHolder () { OsCritSectInit(&cs); }
    } s_lock;
    return &s_lock.cs;
}

void LogLock () {
    OsCritSectEnter(GetLogLock());
}

void LogUnlock () {
    OsCritSectLeave(GetLogLock());
}

bool LogSinkRegister (LogSinkProc proc) {
    LogLock();
    bool done = false;
    for (unsigned i = 0; i < LOG_SINKS && !done; ++i) {
        if (!s_sinks[i].load()) {
            s_sinks[i].store(proc);
            done = true;
        }
    }
    LogUnlock();
    return done;
}

void LogSinkUnregister (LogSinkProc proc) {
    LogLock();
    for (unsigned i = 0; i < LOG_SINKS; ++i) {
        if (s_sinks[i].load() == proc)
            s_sinks[i].store(nullptr);
    }
    LogUnlock();
}

// Sinks are called without the lock; each takes it around its own work.
static void Deliver (int severity, const wchar_t * text) {
    for (unsigned i = 0; i < LOG_SINKS; ++i) {
        if (LogSinkProc sink = s_sinks[i].load())
            sink(severity, text);
    }
}

void LogFormatA (wchar_t * wide, const char * format, va_list args) {
    char narrow[LOG_CHARS];
    StrPrintfVA(narrow, arrsize(narrow), format, args);
    OsStrToWide(wide, narrow, LOG_CHARS);
}

void LogPrint (int severity, const char * format, ...) {
    ASSERT(format);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
    wchar_t wide[LOG_CHARS];
    va_list args;
    va_start(args, format);
    LogFormatA(wide, format, args);
    va_end(args);
    Deliver(severity, wide);
}

void LogPrintV (int severity, const wchar_t * format, va_list * argListPtr) {
    ASSERT(format);
    ASSERT(argListPtr);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
    wchar_t wide[LOG_CHARS];
    StrPrintfV(wide, arrsize(wide), format, *argListPtr);
    Deliver(severity, wide);
}

void LogPrintW (int severity, const wchar_t * format, ...) {
    va_list args;
    va_start(args, format);
    LogPrintV(severity, format, &args);
    va_end(args);
}
