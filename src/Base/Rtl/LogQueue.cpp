// LogQueue: the in-memory queue of logged lines, whose readers sit in the line list itself.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/LogSink.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <stddef.h>

// Lines and readers share one list, so a reader's position is simply its
// place in the list: everything after it is unread by it. A reader is told
// from a line by its severity.
struct LogNode {
    TLink link;
    int   severity;     // LOG_QUEUE_EMPTY for a reader
};

struct LogLine {
    LogNode node;
    wchar_t text[1];    // the whole text with its terminator
};

struct LogQueue {
    LogNode node;
    // Set while the line right after the reader is the one it returned last,
    // which must stay alive until the reader moves on.
    bool    holding;
};

struct LogLines {
    TList<LogNode> list;
    unsigned       readerCount;

    LogLines () : list(offsetof(LogNode, link)), readerCount(0) {}
};

// Built on first use and never destroyed: lines may be logged by static
// constructors and destructors. Guarded by the log lock.
alignas(LogLines) static u8 s_linesStorage[sizeof(LogLines)];

static LogLines * Lines () {
    static LogLines * s_lines = new (s_linesStorage) LogLines;
    return s_lines;
}

static bool IsReader (const LogNode * node) {
    return node->severity == LOG_QUEUE_EMPTY;
}

// Lines before the first reader have been passed by every reader.
static void ReleaseLines (LogLines * lines) {
    while (LogNode * head = lines->list.Head()) {
        if (IsReader(head))
            break;
        lines->list.Unlink(head);
        MemFree(head);
    }
}

static void LogQueueSink (int severity, const wchar_t * text) {
    // Allocation and copy outside the lock.
    size_t    chars = StrLen(text) + 1;
    LogLine * line  = (LogLine *)MemAlloc(offsetof(LogLine, text) + chars * sizeof(wchar_t), 0, __FILE__, __LINE__);
    ListInitLink(&line->node.link);
    line->node.severity = severity;
    MemCopy(line->text, text, chars * sizeof(wchar_t));

    LogLock();
    LogLines * lines = Lines();
    // The last reader may have gone while this sink was being called.
    if (lines->readerCount)
        lines->list.LinkTail(&line->node);
    else
        MemFree(line);
    LogUnlock();
}

LogQueue * LogQueueCreate (unsigned flags) {
    LogQueue * logQ = new LogQueue;
    logQ->node.severity = LOG_QUEUE_EMPTY;
    logQ->holding       = false;

    LogLock();
    LogLines * lines = Lines();
    if (flags & LOG_QUEUE_FROM_START)
        lines->list.LinkHead(&logQ->node);
    else
        lines->list.LinkTail(&logQ->node);
    if (!lines->readerCount++)
        LogSinkRegister(LogQueueSink);
    LogUnlock();
    return logQ;
}

const wchar_t * LogQueueRead (LogQueue * logQ, int * severity) {
    LogNode * node = (LogNode *)logQ;
    ASSERT(node);

    LogLock();
    LogLines * lines   = Lines();
    bool       skip    = logQ->holding;
    LogNode *  result  = nullptr;
    for (LogNode * next = lines->list.Next(node); next; next = lines->list.Next(next)) {
        if (IsReader(next))
            continue;
        if (skip) {
            skip = false;
            continue;
        }
        result = next;
        break;
    }

    if (result)
        lines->list.Link(node, LIST_LINK_BEFORE, result);
    else
        lines->list.LinkTail(node);
    ReleaseLines(lines);

    const wchar_t * text = nullptr;
    int             type = LOG_QUEUE_EMPTY;
    if (result) {
        text = ((LogLine *)result)->text;
        type = result->severity;
    }
    logQ->holding = result != nullptr;
    LogUnlock();

    if (severity)
        *severity = type;
    return text;
}

void LogQueueDestroy (LogQueue * logQ) {
    ASSERT(logQ);

    LogLock();
    LogLines * lines = Lines();
    lines->list.Unlink(&logQ->node);
    ReleaseLines(lines);
    // With no reader left ReleaseLines has freed every line.
    if (!--lines->readerCount)
        LogSinkUnregister(LogQueueSink);
    LogUnlock();

    delete logQ;
}
