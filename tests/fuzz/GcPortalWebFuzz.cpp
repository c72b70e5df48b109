// GcPortalWebFuzz: the web portal's replies read field by field through each log-in operation, whatever a request leads to next.
#include "FuzzUtil.h"
#include "seam/GcPortalSeam.h"

#include "Game/Net/Cli/GcPortalWeb.h"

// The input: one byte choosing the operation, then the replies in the order
// the requests are made, each {u8 failed, u16 status, u16 bytes} and the
// body. Requests still waiting when the input ends fail as unreachable.
static volatile u32 s_portalTouched;

static void PortalFuzzNotify (unsigned, unsigned bytes, const void * record, void *) {
    // Every byte the portal hands out must be readable.
    u32 sum = 0;
    for (unsigned i = 0; i < bytes; ++i)
        sum += ((const u8 *)record)[i];
    FUZZ_CHECK(bytes >= sizeof(GcPortalStatus));
    const GcPortalStatus * status = (const GcPortalStatus *)record;
    if (bytes == sizeof(GcPortalAccountsNotify) && !status->code) {
        const GcPortalAccountsNotify * list = (const GcPortalAccountsNotify *)record;
        for (u32 i = 0; i < list->count; ++i) {
            for (const wchar_t * c = list->aliases[i]; *c; ++c)
                sum += (u32)*c;
        }
    }
    s_portalTouched += sum;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    GcPortalInit(L"127.0.0.1");
    GcPortalSetCallback(PortalFuzzNotify, nullptr);
    switch (data[0] % 5) {
        case 0: GcPortalLogin(L"ann@example.test", L"a secret"); break;
        case 1: GcPortalLoginPlatform(data[0] & 0x80, L"Ann", L"platform", "12345", "ticket"); break;
        case 2: GcPortalLoginSecondary(L"123456", data[0] & 0x80); break;
        case 3: GcPortalRequestAccounts(L"VD"); break;
        case 4: GcPortalRequestToken(L"VD", L"Ann"); break;
    }

    size_t         pos = 1;
    GcWebReplyProc proc;
    void *         context;
    // Each reply may make the next request; the count bounds a chain that never ends.
    for (unsigned replies = 0; replies < 64 && GcPortalSeamTake(&proc, &context); ++replies) {
        if (size - pos < 5) {
            proc(1, nullptr, context);
            continue;
        }
        bool     failed = data[pos] & 1;
        unsigned status = data[pos + 1] | (unsigned)data[pos + 2] << 8;
        unsigned bytes  = data[pos + 3] | (unsigned)data[pos + 4] << 8;
        pos += 5;
        if (bytes > size - pos)
            bytes = (unsigned)(size - pos);
        FuzzBlock body(data + pos, bytes);
        pos += bytes;
        GcWebReply reply = { status, body.bytes, body.data };
        proc(failed ? 1 : 0, failed ? nullptr : &reply, context);
    }
    // What still waits is answered as failed, so that every request's record is freed.
    while (GcPortalSeamTake(&proc, &context))
        proc(1, nullptr, context);
    GcPortalCancel();
    GcPortalShutdown();
    return 0;
}
