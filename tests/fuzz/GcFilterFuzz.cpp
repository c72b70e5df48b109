// GcFilterFuzz: the chat-filter list the authentication server sends, decoded and checked, with a round trip.
#include "FuzzUtil.h"

#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Crc.h"
#include "Game/Net/Cli/GcAuthFilter.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > GC_FILTER_LIST_MAX + 64)
        return 0;
    FuzzBlock  list(data, (unsigned)size);
    TArray<u8> plain;
    u32        crc = 0;
    if (!GcAuthFilterDecode(list.data, list.bytes, &plain, &crc)) {
        FUZZ_CHECK(plain.Count() == 0);
        return 0;
    }
    FUZZ_CHECK(size >= GC_FILTER_HEADER_BYTES && size <= GC_FILTER_LIST_MAX);
    FUZZ_CHECK(plain.Count() <= GC_FILTER_PLAIN_MAX);
    FUZZ_CHECK(crc == CrcUpdate(0, plain.Data(), plain.Count()));

    // What decoded must, packed again by the product's compressor, decode to the same list.
    std::string again(GC_FILTER_HEADER_BYTES + plain.Count(), '\0');
    u32 header[2] = { plain.Count(), crc };
    memcpy(again.data(), header, sizeof(header));
    unsigned streamBytes = 0;
    if (plain.Count())
        CmpCompress(again.data() + GC_FILTER_HEADER_BYTES, &streamBytes, plain.Data(), plain.Count(), nullptr, 0, 0);
    again.resize(GC_FILTER_HEADER_BYTES + streamBytes);
    FuzzBlock  packed((const uint8_t *)again.data(), (unsigned)again.size());
    TArray<u8> plain2;
    u32        crc2 = 0;
    FUZZ_CHECK(GcAuthFilterDecode(packed.data, packed.bytes, &plain2, &crc2));
    FUZZ_CHECK(crc2 == crc && plain2.Count() == plain.Count());
    FUZZ_CHECK(!plain.Count() || !memcmp(plain.Data(), plain2.Data(), plain.Count()));
    return 0;
}
