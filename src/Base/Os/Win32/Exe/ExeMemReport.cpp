// ExeMemReport: the block reporter of the out-of-memory and leak reports, and the exit leak report.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <stdio.h>
#include <windows.h>

bool MemReportBlock (MemReport * report, const char * file, int line, size_t bytes, const void * address) {
    if (!report->file) {
        if (report->showBoxes)
            ExeDropTopmost();
        HANDLE handle = CreateFileW(report->fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            char name[MAX_PATH];
            WideCharToMultiByte(CP_ACP, 0, report->fileName, -1, name, sizeof(name), nullptr, nullptr);
            LogPrint(LOG_ERROR, "Unable to create file '%s' (%u)", name, (unsigned)GetLastError());
        }
        else {
            report->file = handle;
        }
    }

    char text[512];
    int length = snprintf(text, sizeof(text), "offset %p size %u %s:%d\r\n", address, (unsigned)bytes, file, line);
    if (length < 0)
        length = 0;
    if (length >= (int)sizeof(text))
        length = sizeof(text) - 1;
    if (report->file) {
        DWORD written;
        WriteFile((HANDLE)report->file, text, (DWORD)length, &written, nullptr);
    }

    if (report->showBoxes) {
        int choice = MessageBoxA(nullptr, text, "Memory error",
                                 MB_OKCANCEL | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
        if (choice == IDCANCEL)
            report->showBoxes = false;
    }
    return report->showBoxes;
}

static bool WalkProc (void * param, const char * file, int line, size_t bytes, const void * address) {
    return MemReportBlock((MemReport *)param, file, line, bytes, address);
}

static void CloseReport (MemReport * report) {
    if (report->file)
        CloseHandle((HANDLE)report->file);
    report->file = nullptr;
}

void MemReportOutOfMemory () {
    MemReport report = { nullptr, false, L"MemErr.log" };
    MemHeapWalk(WalkProc, &report);
    CloseReport(&report);
}

static bool s_leakReportDisabled;

void MemDisableLeakReport () {
    s_leakReportDisabled = true;
}

namespace {
struct MemLeakReport {
    ~MemLeakReport () {
        if (s_leakReportDisabled)
            return;
        MemReport report = { nullptr, true, L"MemLeak.log" };
        MemHeapWalk(WalkProc, &report);
        CloseReport(&report);
    }
};
}
static MemLeakReport s_leakReport;
