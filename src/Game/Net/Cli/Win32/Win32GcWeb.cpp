// Win32GcWeb: the HTTPS session the web-portal log-in sends its requests on.
// LEAST STAND-IN: no session is opened, since no portal request is made yet;
// opening and closing do nothing.
#include "Game/Net/Cli/Win32/Win32GcWeb.h"

#include "Base/Rtl/Mem.h"

void GcWebOpen () {
}

void GcWebClose () {
}

void GcWebRequest (const char * host, bool secure, unsigned method, unsigned port, const char * path,
                   unsigned headerCount, const GcWebHeader * headers, unsigned bodyBytes, void * body,
                   GcWebReplyProc proc, void * context) {
    MemFree(body);
    proc(1, nullptr, context);
}
