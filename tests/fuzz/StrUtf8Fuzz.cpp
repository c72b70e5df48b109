// StrUtf8Fuzz: UTF-8 from outside into UTF-16 and back, into buffers of every size.
#include "FuzzUtil.h"

#include "Base/Rtl/Str.h"

// The input: u8 destination size in characters (0 means the text's own
// length + 1), then the UTF-8 bytes (not terminated: the length bounds them).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    unsigned  sourceBytes = (unsigned)size - 1;
    FuzzBlock source(data + 1, sourceBytes);
    unsigned  destChars = data[0] ? data[0] : sourceBytes + 1;

    // The destination exactly as large as asked for, so that a write past it shows.
    FuzzBlock wide(destChars * (unsigned)sizeof(wchar_t));
    wchar_t * dest    = (wchar_t *)wide.data;
    unsigned  written = StrFromUtf8N(dest, (const char *)source.data, destChars, sourceBytes);
    FUZZ_CHECK(written < destChars);
    FUZZ_CHECK(dest[written] == 0);
    // A unit never comes from fewer bytes than it has.
    FUZZ_CHECK(written <= sourceBytes);
    // A sequence may gather the value 0 (an overlong form, or one whose
    // continuation bytes are missing); it is stored as it is, and the text
    // then reads as ending there.
    unsigned length = 0;
    while (dest[length])
        ++length;

    // Back to UTF-8 into exactly the room StrUtf8Size asks for: all of it fits.
    unsigned  needed = StrUtf8Size(dest);
    FuzzBlock narrow(needed);
    unsigned  bytes = StrToUtf8((char *)narrow.data, dest, needed);
    FUZZ_CHECK(bytes + 1 == needed);
    FUZZ_CHECK(narrow.data[bytes] == 0);

    // The units survive their own round trip.
    FuzzBlock again((length + 1) * (unsigned)sizeof(wchar_t));
    wchar_t * back  = (wchar_t *)again.data;
    unsigned  count = StrFromUtf8N(back, (const char *)narrow.data, length + 1, bytes);
    FUZZ_CHECK(count == length);
    FUZZ_CHECK(!memcmp(back, dest, (length + 1) * sizeof(wchar_t)));

    // One byte too few cuts the text at a whole unit.
    if (needed > 1) {
        FuzzBlock short1(needed - 1);
        unsigned  cut = StrToUtf8((char *)short1.data, dest, needed - 1);
        FUZZ_CHECK(cut < bytes);
        FUZZ_CHECK(short1.data[cut] == 0);
        FUZZ_CHECK(!memcmp(short1.data, narrow.data, cut));
    }
    return 0;
}
