// DiagApi: the network diagnostic tool's entry.
// LEAST STAND-IN: a log line; the diagnostic tool opens its window and probes the network.
#include "Net/DiagLib/Diag.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

const wchar_t * DiagGetLogFileName () {
    return L"NetworkDiag.log";
}

void DiagRun (const wchar_t * logPath) {
    ASSERT(logPath);
    // The tool's window and its probes come with the network layer; until
    // then a run only says where its findings would go.
    LogPrint(LOG_DEBUG, "Diag: network diagnostic tool (log %S)", logPath);
}
