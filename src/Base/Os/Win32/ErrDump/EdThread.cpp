// EdThread: a thread's block of a crash report and the symbol engine behind its trace.
// Registers, memory, code, the stack trace and the raw stack.
#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Str.h"

#include <dbghelp.h>
#include <string.h>

#define ED_TRACE_FRAMES 100

//============================================================================
// Symbol engine
//============================================================================
static BOOL WINAPI StubSymInitialize (HANDLE, const char *, BOOL) {
    return FALSE;
}

static BOOL WINAPI StubSymCleanup (HANDLE) {
    return FALSE;
}

static DWORD WINAPI StubSymSetOptions (DWORD) {
    return 0;
}

static BOOL WINAPI StubStackWalk64 (DWORD, HANDLE, HANDLE, void * frame, void *, EdFReadMemory, EdFFunctionTableAccess,
                                    EdFGetModuleBase, EdFTranslateAddress) {
    memset(frame, 0, sizeof(STACKFRAME64));
    return FALSE;
}

static void * WINAPI StubFunctionTableAccess (HANDLE, DWORD64) {
    return nullptr;
}

static DWORD64 WINAPI StubGetModuleBase (HANDLE, DWORD64) {
    return 0;
}

template <class F>
static F Entry (HMODULE library, const char * name, F stub) {
    F entry = library ? (F)(void *)GetProcAddress(library, name) : nullptr;
    return entry ? entry : stub;
}

void EdSymbolsInit (EdSymbols * symbols) {
    wchar_t file[MAX_PATH];
    DWORD   chars = GetModuleFileNameW(nullptr, file, arrsize(file));
    if (!chars || chars >= arrsize(file))
        file[0] = 0;
    OsStrToNarrow(symbols->moduleFile, file, arrsize(symbols->moduleFile));
    const char * slash = StrChrRevA(symbols->moduleFile, '\\');
    symbols->moduleName = slash ? slash + 1 : symbols->moduleFile;

    symbols->process = GetCurrentProcess();
    symbols->library = LoadLibraryW(L"dbghelp.dll");
    symbols->symInitialize            = Entry(symbols->library, "SymInitialize", (EdFSymInitialize)StubSymInitialize);
    symbols->symCleanup               = Entry(symbols->library, "SymCleanup", (EdFSymCleanup)StubSymCleanup);
    symbols->symSetOptions            = Entry(symbols->library, "SymSetOptions", (EdFSymSetOptions)StubSymSetOptions);
    symbols->stackWalk64              = Entry(symbols->library, "StackWalk64", (EdFStackWalk64)StubStackWalk64);
    symbols->symFunctionTableAccess64 = Entry(symbols->library, "SymFunctionTableAccess64",
                                              (EdFFunctionTableAccess)StubFunctionTableAccess);
    symbols->symGetModuleBase64       = Entry(symbols->library, "SymGetModuleBase64",
                                              (EdFGetModuleBase)StubGetModuleBase);
    symbols->walk64 = symbols->library && GetProcAddress(symbols->library, "SymFunctionTableAccess64");

    // Symbols are loaded only when asked for: the walk needs the modules'
    // unwind tables, not their names.
    symbols->symSetOptions(SYMOPT_DEFERRED_LOADS | SYMOPT_FAIL_CRITICAL_ERRORS | SYMOPT_NO_PROMPTS);
    symbols->symInitialize(symbols->process, nullptr, TRUE);
}

void EdSymbolsRelease (EdSymbols * symbols) {
    symbols->symCleanup(symbols->process);
    if (symbols->library)
        FreeLibrary(symbols->library);
    symbols->library = nullptr;
}

//============================================================================
// Memory
//============================================================================
// The system reads for us and reports what it cannot read, so a report never
// faults on a wild register value.
static bool ReadLive (u64 address, void * out, unsigned bytes) {
    SIZE_T read = 0;
    return ReadProcessMemory(GetCurrentProcess(), (const void *)(uintptr_t)address, out, bytes, &read) && read == bytes;
}

static bool ReadStackCopy (const EdThreadCopy * copy, u64 address, void * out, unsigned bytes) {
    if (!copy || address < copy->stackAddress || address - copy->stackAddress > copy->stackBytes
        || bytes > copy->stackBytes - (address - copy->stackAddress))
        return false;
    memcpy(out, copy->stack + (address - copy->stackAddress), bytes);
    return true;
}

static u64 RegisterValue (const CONTEXT * context, unsigned index) {
    const DWORD64 values[ED_DUMP_REGISTERS] = {
        context->Rax, context->Rbx, context->Rcx, context->Rdx, context->Rsi, context->Rdi,
    };
    return values[index];
}

static const char * const s_registerNames[ED_DUMP_REGISTERS] = { "rax", "rbx", "rcx", "rdx", "rsi", "rdi" };

static int RegisterRowOffset (unsigned row) {
    return -32 + (int)row * ED_ROW_BYTES;
}

static u64 RegisterRowAddress (u64 value, unsigned row) {
    return (value & ~(u64)3) + (i64)RegisterRowOffset(row);
}

static u64 CodeRowAddress (u64 pc, unsigned row) {
    return pc - 32 + (u64)row * ED_ROW_BYTES;
}

static void CopyRow (EdMemRow * row, u64 address) {
    row->address = address;
    row->valid   = ReadLive(address, row->bytes, ED_ROW_BYTES);
}

void EdCopyThreadMemory (EdThreadCopy * copy) {
    const CONTEXT * context = &copy->context;
    for (unsigned reg = 0; reg < ED_DUMP_REGISTERS; ++reg) {
        for (unsigned row = 0; row < ED_ROWS; ++row)
            CopyRow(&copy->registerRows[reg][row], RegisterRowAddress(RegisterValue(context, reg), row));
    }
    for (unsigned row = 0; row < ED_ROWS; ++row)
        CopyRow(&copy->codeRows[row], CodeRowAddress(context->Rip, row));

    // The stack from its pointer up to the end of its committed region: what
    // the raw stack prints and what the walk reads.
    copy->stackAddress = context->Rsp;
    copy->stackBytes   = 0;
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery((const void *)(uintptr_t)context->Rsp, &region, sizeof(region)) || region.State != MEM_COMMIT)
        return;
    u64 end   = (u64)(uintptr_t)region.BaseAddress + region.RegionSize;
    u64 bytes = end - context->Rsp;
    if (bytes > ED_STACK_COPY)
        bytes = ED_STACK_COPY;
    SIZE_T read = 0;
    ReadProcessMemory(GetCurrentProcess(), (const void *)(uintptr_t)context->Rsp, copy->stack, (SIZE_T)bytes, &read);
    copy->stackBytes = (u32)read;
}

// A row from the copy when there is one, else from live memory.
static bool ReadRow (const EdMemRow * rows, unsigned count, u64 address, u8 * out) {
    if (!rows)
        return ReadLive(address, out, ED_ROW_BYTES);
    for (unsigned i = 0; i < count; ++i) {
        if (rows[i].address == address) {
            if (!rows[i].valid)
                return false;
            memcpy(out, rows[i].bytes, ED_ROW_BYTES);
            return true;
        }
    }
    return false;
}

static bool ReadStackRow (const EdThreadCopy * copy, u64 address, u8 * out) {
    if (copy)
        return ReadStackCopy(copy, address, out, ED_ROW_BYTES);
    return ReadLive(address, out, ED_ROW_BYTES);
}

//============================================================================
// Writing
//============================================================================
static u32 Word (const u8 * bytes, unsigned index) {
    u32 word;
    memcpy(&word, bytes + index * 4, 4);
    return word;
}

// The row's bytes as characters, only as far as the text has room.
static void AppendChars (EdReport * report, const u8 * bytes) {
    char chars[ED_ROW_BYTES];
    for (unsigned i = 0; i < ED_ROW_BYTES; ++i)
        chars[i] = bytes[i] >= 32 && bytes[i] <= 126 ? (char)bytes[i] : '.';
    EdAppend(report, chars, ED_ROW_BYTES);
}

static void WriteRegisters (EdReport * report, const CONTEXT * context) {
    EdPrintf(report, "rax=%016llx rbx=%016llx rcx=%016llx rdx=%016llx rsi=%016llx rdi=%016llx\r\n",
             context->Rax, context->Rbx, context->Rcx, context->Rdx, context->Rsi, context->Rdi);
    EdPrintf(report, "r8=%016llx r9=%016llx r10=%016llx r11=%016llx\r\n",
             context->R8, context->R9, context->R10, context->R11);
    EdPrintf(report, "r12=%016llx r13=%016llx r14=%016llx r15=%016llx\r\n",
             context->R12, context->R13, context->R14, context->R15);
    EdPrintf(report, "rip=%016llx rsp=%016llx rbp=%016llx\r\n", context->Rip, context->Rsp, context->Rbp);
    EdPrintf(report, "cs=%04lx ss=%04lx ds=%04lx es=%04lx fs=%04lx gs=%04lx efl=%08lx\r\n\r\n",
             (unsigned long)context->SegCs, (unsigned long)context->SegSs, (unsigned long)context->SegDs,
             (unsigned long)context->SegEs, (unsigned long)context->SegFs, (unsigned long)context->SegGs,
             (unsigned long)context->EFlags);
}

static void WriteRegisterMemory (EdReport * report, const CONTEXT * context, const EdThreadCopy * copy) {
    for (unsigned reg = 0; reg < ED_DUMP_REGISTERS; ++reg) {
        u64 value = RegisterValue(context, reg);
        for (unsigned row = 0; row < ED_ROWS; ++row) {
            u64 address = RegisterRowAddress(value, row);
            u8  bytes[ED_ROW_BYTES];
            if (!ReadRow(copy ? copy->registerRows[reg] : nullptr, ED_ROWS, address, bytes))
                continue;
            EdPrintf(report, "%s%+ 3d %p  %08x %08x %08x %08x ", s_registerNames[reg], RegisterRowOffset(row),
                     (void *)(uintptr_t)address, Word(bytes, 0), Word(bytes, 1), Word(bytes, 2), Word(bytes, 3));
            EdPrintf(report, "\r\n");
        }
    }
    EdPrintf(report, "\r\n");
}

static void WriteCode (EdReport * report, const CONTEXT * context, const EdThreadCopy * copy) {
    EdPrintHeading(report, "Code");
    for (unsigned row = 0; row < ED_ROWS; ++row) {
        u64 address = CodeRowAddress(context->Rip, row);
        u8  bytes[ED_ROW_BYTES];
        if (!ReadRow(copy ? copy->codeRows : nullptr, ED_ROWS, address, bytes))
            continue;
        EdPrintf(report, "%p  ", (void *)(uintptr_t)address);
        for (unsigned group = 0; group < 4; ++group) {
            const u8 * b = bytes + group * 4;
            EdPrintf(report, "%02x%02x%02x%02x ", b[0], b[1], b[2], b[3]);
        }
        AppendChars(report, bytes);
        EdPrintf(report, "\r\n");
    }
    EdPrintf(report, "\r\n");
}

// The walk of another thread reads that thread's stack as it was when it was
// suspended; it has run on since. The debugging library is not safe for
// concurrent use anyway, so one walk at a time passes its copy here.
static SRWLOCK              s_walkLock = SRWLOCK_INIT;
static const EdThreadCopy * s_walkCopy;

static BOOL WINAPI WalkReadMemory (HANDLE, DWORD64 address, void * buffer, DWORD bytes, DWORD * read) {
    bool done = ReadStackCopy(s_walkCopy, address, buffer, bytes) || ReadLive(address, buffer, bytes);
    if (read)
        *read = done ? bytes : 0;
    return done;
}

static void WriteTrace (EdReport * report, EdSymbols * symbols, const CONTEXT * context, const EdThreadCopy * copy) {
    EdPrintHeading(report, "Trace");
    if (symbols->walk64) {
        CONTEXT walkContext = *context;     // the walk changes it
        HANDLE  thread      = copy ? copy->thread : GetCurrentThread();
        STACKFRAME64 frame;
        memset(&frame, 0, sizeof(frame));
        frame.AddrPC.Offset    = context->Rip;
        frame.AddrPC.Mode      = AddrModeFlat;
        frame.AddrStack.Offset = context->Rsp;
        frame.AddrStack.Mode   = AddrModeFlat;
        frame.AddrFrame.Offset = context->Rbp;
        frame.AddrFrame.Mode   = AddrModeFlat;

        AcquireSRWLockExclusive(&s_walkLock);
        s_walkCopy = copy;
        for (unsigned i = 0; i < ED_TRACE_FRAMES; ++i) {
            if (!symbols->stackWalk64(IMAGE_FILE_MACHINE_AMD64, symbols->process, thread, &frame, &walkContext,
                                      WalkReadMemory, symbols->symFunctionTableAccess64, symbols->symGetModuleBase64,
                                      nullptr))
                break;
            if (!frame.AddrPC.Offset)
                break;
            EdPrintf(report, "Pc:%016llx Fr:%016llx Rt:%016llx Arg:%016llx %016llx %016llx %016llx \r\n",
                     frame.AddrPC.Offset, frame.AddrFrame.Offset, frame.AddrReturn.Offset, frame.Params[0],
                     frame.Params[1], frame.Params[2], frame.Params[3]);
        }
        s_walkCopy = nullptr;
        ReleaseSRWLockExclusive(&s_walkLock);
    }
    EdPrintf(report, "\r\n");
}

static void WriteStack (EdReport * report, const CONTEXT * context, const EdThreadCopy * copy) {
    EdPrintHeading(report, "Stack");
    for (unsigned offset = 0; offset < ED_STACK_PRINT; offset += ED_ROW_BYTES) {
        u64 address = context->Rsp + offset;
        u8  bytes[ED_ROW_BYTES];
        if (!ReadStackRow(copy, address, bytes))
            break;
        EdPrintf(report, "%p  %08x %08x %08x %08x ", (void *)(uintptr_t)address, Word(bytes, 0), Word(bytes, 1),
                 Word(bytes, 2), Word(bytes, 3));
        AppendChars(report, bytes);
        EdPrintf(report, "\r\n");
    }
    EdPrintf(report, "\r\n");
}

void EdWriteThread (EdReport * report, EdSymbols * symbols, const wchar_t * name, u32 threadId,
                    const CONTEXT * context, const EdThreadCopy * copy, bool memoryDumps) {
    char narrowName[64];
    OsStrToNarrow(narrowName, name ? name : L"", arrsize(narrowName));
    EdPrintf(report, "*--> %sThread %#x <--*\r\n", narrowName, (unsigned)threadId);
    WriteRegisters(report, context);
    if (memoryDumps)
        WriteRegisterMemory(report, context, copy);
    WriteCode(report, context, copy);
    WriteTrace(report, symbols, context, copy);
    WriteStack(report, context, copy);
}
