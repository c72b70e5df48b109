// GcWebLengthFuzz: a web reply's Content-Length header text, read as the portal's requests read it.
#include "FuzzUtil.h"

#include "Game/Net/Cli/Win32/Win32GcWeb.h"

// The input: the header's text as little-endian UTF-16 units, all of them
// handed over (a zero unit ends the text early).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 256)
        return 0;
    unsigned  chars = (unsigned)(size / 2);
    FuzzBlock block(chars * (unsigned)sizeof(wchar_t));
    wchar_t * text = (wchar_t *)block.data;
    for (unsigned i = 0; i < chars; ++i)
        text[i] = (wchar_t)(data[2 * i] | data[2 * i + 1] << 8);
    u32      length = 0xDEADBEEF;
    unsigned result = GcWebReadLength(text, chars, &length);

    // The same reading, digit by digit in a wide number.
    unsigned           count  = 0;
    bool               digits = true;
    unsigned long long value  = 0;
    for (; count < chars && text[count]; ++count) {
        digits = digits && text[count] >= L'0' && text[count] <= L'9';
        if (digits && value <= 0xFFFFFFFFull)
            value = value * 10 + (text[count] - L'0');
    }
    if (!count || !digits) {
        FUZZ_CHECK(result == GC_WEB_LENGTH_INVALID);
        FUZZ_CHECK(length == 0xDEADBEEF);
    }
    else if (value > GC_WEB_REPLY_MAX) {
        FUZZ_CHECK(result == GC_WEB_LENGTH_TOO_LARGE);
    }
    else {
        FUZZ_CHECK(result == GC_WEB_LENGTH_OK);
        FUZZ_CHECK(length == value);
    }
    return 0;
}
