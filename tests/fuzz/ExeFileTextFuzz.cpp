// ExeFileTextFuzz: a file's content of any byte-order mark, or none, read as UTF-16 text.
#include "FuzzUtil.h"

#include "Base/Rtl/Exe/ExeFileInt.h"

// The input: the file's content, handed over as a read hands it out (two
// zero bytes after it).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    unsigned        bytes  = (unsigned)size;
    ExeFileBuffer * buffer = ExeFileBufferCreate(bytes);
    memcpy(ExeFileBufferData(buffer), data, bytes);
    const void * content = ExeFileBufferLock(buffer);
    ExeFileBufferRelease(buffer);

    unsigned        chars = ~0u;
    const wchar_t * text  = ExeFileReadText(content, bytes, &chars);
    FUZZ_CHECK(text);
    FUZZ_CHECK(chars >= 1 && chars <= bytes / 2 + bytes + 1);
    // Every text begins with the mark and ends with a terminator after its units.
    FUZZ_CHECK(text[0] == 0xFEFF);
    FUZZ_CHECK(text[chars] == 0);
    bool little = bytes >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    bool big    = bytes >= 2 && data[0] == 0xFE && data[1] == 0xFF;
    if (little || big) {
        FUZZ_CHECK(chars == bytes / 2);
        for (unsigned i = 0; i < chars; ++i) {
            unsigned unit = big ? data[2 * i] << 8 | data[2 * i + 1] : data[2 * i] | data[2 * i + 1] << 8;
            FUZZ_CHECK((u16)text[i] == unit);
        }
    }
    else {
        // Narrow text up to its first zero byte, one unit a byte here.
        unsigned n = 0;
        while (n < bytes && data[n])
            ++n;
        FUZZ_CHECK(chars == n + 1);
        for (unsigned i = 0; i < n; ++i)
            FUZZ_CHECK((u16)text[i + 1] == data[i]);
    }
    ExeFileReadRelease(text);
    return 0;
}
