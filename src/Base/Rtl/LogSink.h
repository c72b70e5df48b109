// LogSink: the sink table and the log lock shared by the parts of the logging module.
#pragma once

#include "Base/Rtl/Types.h"

#include <stdarg.h>

// Characters of one formatted line, terminator included.
#define LOG_CHARS 1024

typedef void (*LogSinkProc)(int severity, const wchar_t * text);

// Registers in the first empty of the four slots; false when all are taken.
bool LogSinkRegister (LogSinkProc proc);
void LogSinkUnregister (LogSinkProc proc);

// The process-wide log lock (re-entrant for its owner).
void LogLock ();
void LogUnlock ();

// Formats a narrow format into a wide line of LOG_CHARS characters (cut to fit).
void LogFormatA (wchar_t * wide, const char * format, va_list args);
