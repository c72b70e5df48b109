// Log: lines of text by severity to at most four sinks: the in-memory log queue and open log files.
#pragma once

#include "Base/Rtl/Types.h"

#include <stdarg.h>

enum {
    LOG_DEBUG = 0,
    LOG_PERF  = 1,
    LOG_ERROR = 2,
    LOG_FATAL = 3,
    LOG_NUM_LOGTYPES
};

// Severity reported by a log queue that has nothing more to read.
#define LOG_QUEUE_EMPTY 4

void LogPrint (int severity, const char * format, ...);
void LogPrintW (int severity, const wchar_t * format, ...);
void LogPrintV (int severity, const wchar_t * format, va_list * argListPtr);

// For messages that could repeat every frame: the same text from the same
// source line (file compared by address, as __FILE__ gives it) is written at
// most once in ten seconds, at the given severity.
void LogPrintOnce (int severity, const char * file, int line, const char * format, ...);
void LogPrintOnceW (int severity, const char * file, int line, const wchar_t * format, ...);

// Readers of the in-memory queue of logged lines. A line is kept while some
// reader has not passed it. A reader created with LOG_QUEUE_FROM_START reads
// every line still kept, otherwise only lines logged after its creation.
// LogQueueRead returns null and LOG_QUEUE_EMPTY when nothing is left; the
// text stays valid until the reader's next read or its destruction.
enum { LOG_QUEUE_FROM_START = 1 };
struct LogQueue;
LogQueue *      LogQueueCreate (unsigned flags);
const wchar_t * LogQueueRead (LogQueue * logQ, int * severity);
void            LogQueueDestroy (LogQueue * logQ);

// Log files; a handle is 1-based, 0 means the file could not be opened (a
// file that another log of this or another process holds is refused as it
// is, not truncated). Others may read an open log but not write it.
unsigned LogFileOpen (const wchar_t * path);
void     LogFileClose (unsigned handle);

// Start-up logs lines before it knows whether a log file will open. While
// holding, lines are kept (at most 32 KiB; the count of later ones is noted)
// and the next log file opened receives them first, which ends the holding.
// LogHoldEnd drops what is held when no file is to open.
void LogHoldBegin ();
void LogHoldEnd ();
