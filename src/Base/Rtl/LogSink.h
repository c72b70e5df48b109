// LogSink: the sink table and the log lock shared by the parts of the logging module.
#pragma once

#include "Base/Rtl/Types.h"

typedef void (*LogSinkProc)(int severity, const wchar_t * text);

// Registers in the first empty of the four slots; false when all are taken.
bool LogSinkRegister (LogSinkProc proc);
void LogSinkUnregister (LogSinkProc proc);

// The process-wide log lock (re-entrant for its owner).
void LogLock ();
void LogUnlock ();
