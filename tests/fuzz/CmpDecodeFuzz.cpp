// CmpDecodeFuzz: the decoder and delta method over untrusted streams, with a round trip.
#include "FuzzUtil.h"

#include "Base/Compress/Cmp.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < CMP_FUZZ_HEADER)
        return 0;
    unsigned outputBytes = data[0] | (unsigned)data[1] << 8;
    unsigned oldBytes    = data[2] | (unsigned)data[3] << 8;
    data += CMP_FUZZ_HEADER;
    size -= CMP_FUZZ_HEADER;
    if (oldBytes > size)
        oldBytes = (unsigned)size;

    FuzzBlock old(data, oldBytes);
    FuzzBlock compressed(data + oldBytes, (unsigned)size - oldBytes);
    FuzzBlock output(outputBytes);
    const void * oldData = oldBytes ? old.data : nullptr;
    if (!CmpDecompress(output.data, outputBytes, compressed.data, compressed.bytes, oldData, oldBytes))
        return 0;

    // What decoded must encode and decode back to the same bytes.
    FuzzBlock recompressed(outputBytes);
    unsigned  recompressedBytes = 0;
    CmpCompress(recompressed.data, &recompressedBytes, output.data, outputBytes, oldData, oldBytes, 0);
    FUZZ_CHECK(recompressedBytes <= outputBytes);
    FuzzBlock stream(recompressed.data, recompressedBytes);
    FuzzBlock again(outputBytes);
    FUZZ_CHECK(CmpDecompress(again.data, outputBytes, stream.data, stream.bytes, oldData, oldBytes));
    FUZZ_CHECK(!outputBytes || !memcmp(again.data, output.data, outputBytes));
    return 0;
}
