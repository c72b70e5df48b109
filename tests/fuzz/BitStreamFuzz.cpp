// BitStreamFuzz: the bit reader over untrusted bytes, written back and re-read.
#include "FuzzUtil.h"

#include "Base/Services/BitStream.h"

// Input: a count n, n widths (each taken modulo 33), then the bytes to read.
enum { MAX_READS = 4096 };

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 1 << 16)
        return 0;
    unsigned widthCount = data[0];
    if (!widthCount || widthCount >= size)
        return 0;
    const uint8_t * widths = data + 1;
    FuzzBlock payload(data + 1 + widthCount, (unsigned)(size - 1 - widthCount));

    static unsigned s_values[MAX_READS];
    static unsigned s_widths[MAX_READS];
    unsigned  reads = 0;
    u64       totalBits = 0;
    BitReader reader;
    ByteReaderInitBytes(&reader, payload.data, payload.bytes);
    while (reads < MAX_READS && !reader.m_error) {
        unsigned width    = widths[reads % widthCount] % 33;
        s_values[reads]   = BitReaderRead(&reader, width);
        s_widths[reads++] = width;
        FUZZ_CHECK(width == 32 || !(s_values[reads - 1] >> width));
        FUZZ_CHECK(ByteReaderGetOffset(&reader) <= payload.bytes);
        if (!reader.m_error)
            totalBits += width;
    }
    bool readAll = !reader.m_error;

    // Writing what was read gives the bits read back, the final byte's unused bits zero.
    TArray<u8> written;
    BitWriter  writer;
    BitIoInit(&writer, &written);
    for (unsigned i = 0; i < reads; ++i)
        BitWriterWriteValue(&writer, s_widths[i], s_values[i]);
    BitWriterFlush(&writer);
    if (readAll) {
        unsigned wholeBytes = (unsigned)(totalBits / 8);
        unsigned tailBits   = (unsigned)(totalBits % 8);
        FUZZ_CHECK(written.Count() == wholeBytes + (tailBits ? 1 : 0));
        FUZZ_CHECK(!wholeBytes || !memcmp(written.Data(), payload.data, wholeBytes));
        if (tailBits)
            FUZZ_CHECK(written[wholeBytes] == (payload.data[wholeBytes] & ((1u << tailBits) - 1)));
    }

    FuzzBlock copy(written.Data(), written.Count());
    ByteReaderInitBytes(&reader, copy.data, copy.bytes);
    for (unsigned i = 0; i < reads; ++i)
        FUZZ_CHECK(BitReaderRead(&reader, s_widths[i]) == s_values[i]);
    return 0;
}
