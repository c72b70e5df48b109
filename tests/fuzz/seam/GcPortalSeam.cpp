// GcPortalSeam: the web requests the portal makes on the fuzz build, held until the target answers them; a security package that always agrees.
#include "GcPortalSeam.h"
#include "../FuzzUtil.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Net/Sspi/Win32/Sspi.h"

#include <stdarg.h>
#include <deque>

struct PortalSeamRequest {
    GcWebReplyProc proc;
    void *         context;
};
static std::deque<PortalSeamRequest> s_requests;

void GcWebOpen () {}

void GcWebRequest (const char * host, bool, unsigned, unsigned, const char * path, unsigned headerCount,
                   const GcWebHeader * headers, unsigned, void * body, GcWebReplyProc proc, void * context) {
    FUZZ_CHECK(host && path && proc);
    for (unsigned i = 0; i < headerCount; ++i)
        FUZZ_CHECK(headers[i].name && headers[i].value);
    // The request owns its body from here on.
    MemFree(body);
    s_requests.push_back({ proc, context });
}

bool GcPortalSeamTake (GcWebReplyProc * proc, void ** context) {
    if (s_requests.empty())
        return false;
    *proc    = s_requests.front().proc;
    *context = s_requests.front().context;
    s_requests.pop_front();
    return true;
}

const char * ProductGetShortNameA () {
    return "Vd";
}

const char * ProductGetEndpoint (unsigned) {
    return "127.0.0.1";
}

void StrAppendfA (TArray<char> * dest, const char * format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int chars = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    FUZZ_CHECK(chars >= 0);
    unsigned had = dest->Count();
    // The text stays terminated past its count, as the product's appender keeps it.
    if (had && !(*dest)[had - 1])
        --had;
    dest->SetCount(had + (unsigned)chars + 1);
    vsnprintf(dest->Data() + had, (size_t)chars + 1, format, again);
    va_end(again);
}

// A package that completes in one round with a small token.
static int s_context;

SspiContext * SspiCreate (const char *, unsigned) {
    return (SspiContext *)&s_context;
}

unsigned SspiAcquireCredentials (SspiContext *, const char *, unsigned, const char *, unsigned, const char *, unsigned) {
    return 0;
}

unsigned SspiStep (SspiContext *, const void *, unsigned, TArray<u8> * output, bool * done) {
    output->SetCount(0);
    static const u8 token[] = { 'N', 'T', 'L', 'M', 0, 1, 2, 3 };
    for (u8 b : token)
        output->Add(b);
    *done = true;
    return 0;
}

void SspiDestroy (SspiContext *) {}
