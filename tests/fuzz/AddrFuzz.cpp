// AddrFuzz: untrusted address texts and host tables, with a print-and-parse-again round trip.
#include "FuzzUtil.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Str.h"

// The input: u16 default port (little-endian), then the text, one character
// per byte; a zero byte ends the text early, as a terminator would.
static void RoundTrip (const ExeAddr & addr, unsigned format, unsigned defaultPort) {
    // Printed into room to spare: the form must fit the size callers are told to give it.
    wchar_t text[64];
    ExeAddrToString(&addr, text, arrsize(text), format);
    FUZZ_CHECK(StrLen(text) < EXE_ADDR_STRING_CHARS);
    ExeAddr again;
    FUZZ_CHECK(ExeAddrFromString(&again, text, defaultPort));
    FUZZ_CHECK(!memcmp(&again, &addr, sizeof(addr)));
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 1 << 16)
        return 0;
    unsigned  defaultPort = data[0] | (unsigned)data[1] << 8;
    unsigned  chars       = (unsigned)size - 2;
    FuzzBlock block((chars + 1) * sizeof(wchar_t));
    wchar_t * text = (wchar_t *)block.data;
    for (unsigned i = 0; i < chars; ++i)
        text[i] = (wchar_t)data[2 + i];
    text[chars] = 0;

    ExeAddr addr;
    if (ExeAddrFromString(&addr, text, defaultPort)) {
        FUZZ_CHECK(addr.family == EXE_ADDR_FAMILY_INET);
        FUZZ_CHECK(addr.address != 0);
        unsigned port = ExeAddrGetPort(&addr);
        FUZZ_CHECK(port >= 1 && port <= 0xFFFF);
        static const uint8_t zero[16] = {};
        FUZZ_CHECK(!memcmp(addr.zero, zero, sizeof(zero)));
        RoundTrip(addr, EXE_ADDR_FORMAT_IP_PORT, port == 1 ? 2 : 1);
        RoundTrip(addr, EXE_ADDR_FORMAT_IP, port);
    }
    else {
        static const ExeAddr zero = {};
        FUZZ_CHECK(!memcmp(&addr, &zero, sizeof(addr)));
    }

    // The same text as a host table: whatever it answers is a usable address.
    static const char * const names[] = { "auth1.valdren.com", "a.b", "x", "A.B." };
    for (const char * name : names) {
        if (uint32_t found = ExeAddrHostTableFind(text, name)) {
            ExeAddr entry = {};
            entry.family  = EXE_ADDR_FAMILY_INET;
            entry.address = found;
            ExeAddrSetPort(&entry, 80);
            RoundTrip(entry, EXE_ADDR_FORMAT_IP_PORT, 1);
        }
    }
    ExeAddrHostTableCheck(text);
    return 0;
}
