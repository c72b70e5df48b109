// Log: formatting of log lines and their delivery to the registered sinks.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/LogSink.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Os/Win32/OsStr.h"

#include <atomic>
#include <string.h>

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

// The wide form of a narrow format, every string and character conversion
// made explicit (%hs, %ls, %hc, %lc), which both printf families read alike;
// true when some conversion takes a wide string. False when the format does
// not fit.
static bool WidenFormat (wchar_t * dest, size_t destChars, const char * format, bool * takesWide) {
    *takesWide = false;
    size_t out = 0;
    auto put = [&](char c) {
        if (out + 1 >= destChars)
            return false;
        dest[out++] = (wchar_t)(unsigned char)c;
        return true;
    };
    for (const char * p = format; *p;) {
        if (*p != '%') {
            if (!put(*p++))
                return false;
            continue;
        }
        if (!put(*p++))
            return false;
        // Flags, width, precision and the size, as they are.
        while (*p && strchr("-+ #0123456789.*", *p)) {
            if (!put(*p++))
                return false;
        }
        char size = 0;
        while (*p && strchr("hlwLIzjt346", *p)) {
            if (!size)
                size = *p;
            if (!put(*p++))
                return false;
        }
        char type = *p;
        if (!type)
            break;
        ++p;
        if (!size && (type == 's' || type == 'S' || type == 'c' || type == 'C')) {
            bool wide = type == 'S' || type == 'C';
            if (!put(wide ? 'l' : 'h'))
                return false;
            type = wide ? type - 'S' + 's' : type;
            size = wide ? 'l' : 'h';
        }
        if ((type == 's' || type == 'S') && (size == 'l' || size == 'w'))
            *takesWide = true;
        if (!put(type))
            return false;
    }
    dest[out] = 0;
    return true;
}

void LogFormatA (wchar_t * wide, const char * format, va_list args) {
    // The narrow printf converts a wide string argument by the C runtime's
    // locale, which stops at the first character outside it and loses the
    // rest of the line: a path in a folder with such a name cut the line
    // there. A line that takes a wide string is formatted wide; a narrow
    // argument beside it is then read byte for byte (Latin-1), the same as
    // the code page for ASCII.
    wchar_t wideFormat[LOG_CHARS];
    bool    takesWide = false;
    if (WidenFormat(wideFormat, arrsize(wideFormat), format, &takesWide) && takesWide) {
        StrPrintfV(wide, LOG_CHARS, wideFormat, args);
        return;
    }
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
