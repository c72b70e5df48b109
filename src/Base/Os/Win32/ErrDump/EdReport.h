// EdReport: the parts of the crash reporter that its files share.
// The report buffer, the thread copies, the symbol engine and the report's blocks.
#pragma once

#include "Base/Rtl/Types.h"

#include <windows.h>

//============================================================================
// Entry points
//============================================================================
// EdAssertFailed (Assert.h) comes here with its own register context, in
// which the trace of the report starts. Writes the report, shows the crash
// dialog when one is set and ends the process with exit code 1.
[[noreturn]] void EdReportAssertion (const char * expression, const char * file, int line, const CONTEXT * context);

// The process's unhandled-exception filter, installed before main.
long EdExceptionFilter (EXCEPTION_POINTERS * pointers);

// Writes the exception report. A breakpoint is stepped over without a report
// and answers continue-execution; everything else answers execute-handler.
long EdReportException (EXCEPTION_POINTERS * pointers);

//============================================================================
// Report buffer
//============================================================================
#define ED_TEXT_BYTES   0x80000     // 512 KiB of report text
#define ED_MODULES_MAX  1024
#define ED_LOG_RING     4           // recent log lines compared against
#define ED_LOG_CHARS    1024

// Working space of the report's blocks, kept in the report's pages so that
// neither the heap nor much of a possibly exhausted stack is needed.
struct EdScratch {
    HMODULE modules[ED_MODULES_MAX];
    wchar_t logRing[ED_LOG_RING][ED_LOG_CHARS];
};

struct EdReport {
    u32       length;               // bytes of text so far
    wchar_t   logPath[MAX_PATH];    // the crash log the report is appended to
    char      text[ED_TEXT_BYTES];
    char      terminator;           // the text is always terminated
    EdScratch scratch;
};

// Committed pages rather than the heap: the heap may be what failed. Null
// when the pages cannot be had; the report is then skipped.
EdReport * EdReportAlloc ();
void       EdReportFree (EdReport * report);

// Formats into the space left (text beyond 512 KiB is cut), then writes each
// line feed that does not follow a carriage return as a space.
void EdPrintf (EdReport * report, const char * format, ...);
// "*--> title <--*\r\n"
void EdPrintHeading (EdReport * report, const char * title);
// Characters as they are, cut to the space left.
void EdAppend (EdReport * report, const char * text, unsigned bytes);

// The crash log ("Orvane.log" in the data folder) and the minidump's path
// ("Crash.dmp" in the dump folder).
void EdGetLogPath (wchar_t * path, unsigned chars);
void EdGetDumpPath (wchar_t * path, unsigned chars);

// Appends the report to its crash log; failure is ignored.
void EdSaveReport (const EdReport * report);

// The sections of EdPrintText, cut to the space left.
void EdCopyExtraText (EdReport * report);

// "Error Logs": the log lines kept in memory, a line equal to one of the last
// four written left out.
void EdWriteErrorLogs (EdReport * report);

//============================================================================
// Report blocks
//============================================================================
// The run-time linked debugging library; every entry is a stub that answers
// 0 when the library or the entry is missing.
typedef BOOL  (WINAPI * EdFSymInitialize)(HANDLE process, const char * searchPath, BOOL invade);
typedef BOOL  (WINAPI * EdFSymCleanup)(HANDLE process);
typedef DWORD (WINAPI * EdFSymSetOptions)(DWORD options);
typedef BOOL  (WINAPI * EdFReadMemory)(HANDLE process, DWORD64 address, void * buffer, DWORD bytes, DWORD * read);
typedef void * (WINAPI * EdFFunctionTableAccess)(HANDLE process, DWORD64 address);
typedef DWORD64 (WINAPI * EdFGetModuleBase)(HANDLE process, DWORD64 address);
typedef DWORD64 (WINAPI * EdFTranslateAddress)(HANDLE process, HANDLE thread, void * address);
typedef BOOL  (WINAPI * EdFStackWalk64)(DWORD machine, HANDLE process, HANDLE thread, void * frame, void * context,
                                        EdFReadMemory readMemory, EdFFunctionTableAccess functionTableAccess,
                                        EdFGetModuleBase getModuleBase, EdFTranslateAddress translateAddress);

struct EdSymbols {
    char                   moduleFile[MAX_PATH];  // the program's file
    const char *           moduleName;            // its name part: the crash dialog's caption
    HMODULE                library;
    bool                   walk64;                // the stack walk is available
    HANDLE                 process;
    EdFSymInitialize       symInitialize;
    EdFSymCleanup          symCleanup;
    EdFSymSetOptions       symSetOptions;
    EdFStackWalk64         stackWalk64;
    EdFFunctionTableAccess symFunctionTableAccess64;
    EdFGetModuleBase       symGetModuleBase64;
};

void EdSymbolsInit (EdSymbols * symbols);
void EdSymbolsRelease (EdSymbols * symbols);

// The program's name and load address, the machine, and the loaded modules.
void EdWriteHeader (EdReport * report, const wchar_t * dumpPath);

// The memory a thread report prints, copied while the thread is suspended, so
// that nothing is read from its stack after it runs on. Rows are 16 bytes.
#define ED_ROW_BYTES        16
#define ED_ROWS             6       // rows around a register, rows of code
#define ED_DUMP_REGISTERS   6       // rax, rbx, rcx, rdx, rsi, rdi
#define ED_STACK_PRINT      1024    // bytes of raw stack printed
#define ED_STACK_COPY       0x20000 // bytes of stack kept for the walk

struct EdMemRow {
    u64  address;
    bool valid;
    u8   bytes[ED_ROW_BYTES];
};

struct EdThreadCopy {
    CONTEXT  context;               // first: it needs 16-byte alignment
    HANDLE   thread;
    u32      threadId;
    bool     suspended;
    bool     contextValid;
    wchar_t  name[16];
    EdMemRow registerRows[ED_DUMP_REGISTERS][ED_ROWS];
    EdMemRow codeRows[ED_ROWS];
    u64      stackAddress;
    u32      stackBytes;
    u8       stack[ED_STACK_COPY];
};

// Takes the memory of a suspended thread, with the heap untouched.
void EdCopyThreadMemory (EdThreadCopy * copy);

// One thread's block: registers, the memory around six of them (when asked),
// code, trace and raw stack. A copy, when given, is read instead of the
// live memory for everything that it holds.
void EdWriteThread (EdReport * report, EdSymbols * symbols, const wchar_t * name, u32 threadId,
                    const CONTEXT * context, const EdThreadCopy * copy, bool memoryDumps);

// The minidump of the process, with the exception (raised on the given
// thread) when one is given; nothing happens when the debugging library is
// missing.
void EdWriteDump (const wchar_t * dumpPath, u32 threadId, EXCEPTION_POINTERS * pointers);

//============================================================================
// Report mail
//============================================================================
#define ED_MAIL_HOST_CHARS     128
#define ED_MAIL_SENDER_CHARS   128
#define ED_MAIL_SUBJECT_CHARS  512
#define ED_MAIL_NOTES_CHARS    1554     // "User notes:\r\n" + 1,536 bytes of notes + "\r\n"
#define ED_MAIL_PARAMS_BYTES   2332

// The mail's parameters, kept in the last bytes of the report buffer (aligned
// down to 8): the mail thread reads nothing else, and the buffer is already
// there when the heap may not be. Packed to 4 so that the block keeps its
// size on 64-bit builds.
#pragma pack(push, 4)
struct EdMailParams {
    const char * text;                              // the report, ending before this block
    u16          port;
    char         host[ED_MAIL_HOST_CHARS];
    char         sender[ED_MAIL_SENDER_CHARS];     // named after "*--> Email from <--*"
    char         subject[ED_MAIL_SUBJECT_CHARS];
    char         notes[ED_MAIL_NOTES_CHARS];       // "User notes:\r\n%s\r\n", or empty
};
#pragma pack(pop)
static_assert(sizeof(EdMailParams) == ED_MAIL_PARAMS_BYTES, "the mail block fills the report's last 2,332 bytes");

// Fills the block at the end of the buffer and ends the report text before
// it; null when the buffer is too small to hold it after some text.
EdMailParams * EdMailPrepare (const char * caption, const char * server, const char * kind, const char * file,
                              int line, const char * notes, unsigned textSize, char * text, bool includeEmail);

// The mail itself: 0 once the server accepted it, 1 otherwise.
unsigned EdMailSend (const EdMailParams * params);
