// EdGuard: structured exception guards without __try/__except, and the reporting filter.
#include "Base/Os/Win32/ErrDump/EdGuard.h"
#include "Base/Os/Win32/ErrDump/EdReport.h"


#if !defined(__x86_64__)
#error "The exception guard is written for x86_64 table-based exception handling."
#endif

namespace {
struct EdGuardRecord {
    EdGuardFilter filter;
    void *        filterParam;
};
}

// The guard frame is a small assembly routine, because its exception handler
// and the address the unwind resumes at must be known exactly, which compiled
// code cannot promise. Its frame: 40 bytes below the return address, the
// guard record at +32 (above the callee's 32 bytes of home space), so the
// handler finds the record from the frame address the system gives it.
extern "C" int  EdGuardInvoke (EdGuardProc proc, void * param, EdGuardRecord * guard);
extern "C" char EdGuardResume[];
extern "C" EXCEPTION_DISPOSITION EdGuardFrameHandler (EXCEPTION_RECORD * record, void * frame, CONTEXT * context,
                                                      DISPATCHER_CONTEXT * dispatcher);

#define ED_GUARD_RECORD_OFFSET 32

asm(R"(
    .text
    .p2align 4
    .globl EdGuardInvoke
    .def EdGuardInvoke; .scl 2; .type 32; .endef
    .seh_proc EdGuardInvoke
EdGuardInvoke:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler EdGuardFrameHandler, @except
    movq %r8, 32(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    movl $1, %eax
    jmp .LEdGuardLeave
    .globl EdGuardResume
EdGuardResume:
    xorl %eax, %eax
.LEdGuardLeave:
    addq $40, %rsp
    retq
    .seh_endproc
)");

extern "C" EXCEPTION_DISPOSITION EdGuardFrameHandler (EXCEPTION_RECORD * record, void * frame, CONTEXT * context,
                                                      DISPATCHER_CONTEXT * dispatcher) {
    // Unwinds passing through the guard (an outer guard's, a C++ throw) are
    // none of its business.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;

    const EdGuardRecord * guard = *(EdGuardRecord **)((u8 *)frame + ED_GUARD_RECORD_OFFSET);
    EXCEPTION_POINTERS pointers = { record, context };
    long result = guard->filter ? guard->filter(&pointers, guard->filterParam) : EXCEPTION_EXECUTE_HANDLER;
    if (result == EXCEPTION_CONTINUE_EXECUTION)
        return ExceptionContinueExecution;
    if (result != EXCEPTION_EXECUTE_HANDLER)
        return ExceptionContinueSearch;

    // Runs the unwind handlers of the frames between the fault and the guard,
    // then resumes at EdGuardResume with the guard frame's registers. Does not
    // return. The context passed is only the unwind's working record.
    CONTEXT scratch;
    RtlUnwindEx(frame, (void *)EdGuardResume, record, nullptr, &scratch, dispatcher->HistoryTable);
    return ExceptionContinueSearch;
}

bool EdGuardCall (EdGuardProc proc, void * param, EdGuardFilter filter, void * filterParam) {
    EdGuardRecord guard = { filter, filterParam };
    return EdGuardInvoke(proc, param, &guard) != 0;
}

//============================================================================
// Reported guards
//============================================================================
#define ED_SECTION_TEXT_CHARS 256

namespace {
struct CodeRead {
    const u8 * address;
    u8         bytes[2];
};
}

static void ReadCodeProc (void * param) {
    CodeRead * read = (CodeRead *)param;
    read->bytes[0]  = read->address[0];
    read->bytes[1]  = read->address[1];
}

static long ReadCodeFilter (EXCEPTION_POINTERS *, void *) {
    return EXCEPTION_EXECUTE_HANDLER;
}

long EdGuardReportFilter (EXCEPTION_POINTERS * pointers, void * filterParam) {
    EXCEPTION_RECORD * record = pointers->ExceptionRecord;
    if (record->ExceptionCode == EXCEPTION_BREAKPOINT) {
        // The code bytes are read under a guard of their own: an address
        // that cannot be read is no sign of a real fault.
        CodeRead read = { (const u8 *)record->ExceptionAddress, { 0, 0 } };
        bool     readable = EdGuardCall(ReadCodeProc, &read, ReadCodeFilter, nullptr);
        if (!readable || read.bytes[0] != 0xCC || (read.bytes[1] != 0xC3 && read.bytes[1] != 0xCC)) {
            // The context names the breakpoint instruction itself (one byte).
            pointers->ContextRecord->Rip += 1;
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }

    const EdSection * section = (const EdSection *)filterParam;
    char              text[ED_SECTION_TEXT_CHARS];
    if (section && section->text && section->text(text, arrsize(text)))
        EdPrintText(section->title, text);
    EdReportException(pointers);
    return EXCEPTION_CONTINUE_SEARCH;
}

bool EdGuardCallReported (EdGuardProc proc, void * param, const EdSection * section) {
    return EdGuardCall(proc, param, EdGuardReportFilter, (void *)section);
}
