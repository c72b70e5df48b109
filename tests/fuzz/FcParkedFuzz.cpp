// FcParkedFuzz: parked downloads from untrusted bytes, checked against their bounds and written back.
#include "FuzzUtil.h"

#include "Net/FileCli/FcInt.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * bytes, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock       stream(bytes, (unsigned)size);
    FcParkedTrailer trailer;
    unsigned        dataBytes = 0;
    if (!FcParkedParse(stream.bytes, stream.data, &trailer, &dataBytes))
        return 0;

    // What the writer will allocate and copy must lie within the stream and the cap.
    FUZZ_CHECK(dataBytes && dataBytes <= stream.bytes - FC_PARKED_TRAILER_BYTES);
    FUZZ_CHECK(trailer.outputBytes && trailer.outputBytes <= FC_FILE_BYTES_MAX);
    FUZZ_CHECK(dataBytes == (trailer.compressedBytes ? trailer.compressedBytes : trailer.outputBytes));

    // Parking the data again gives a copy that reads the same.
    std::vector<uint8_t> again(FcParkedBytes(dataBytes));
    FcParkedBuild(trailer, dataBytes, stream.data, again.data());
    FUZZ_CHECK(again.size() % 4 == 0);
    FcParkedTrailer reread;
    unsigned        rereadBytes = 0;
    FUZZ_CHECK(FcParkedParse((unsigned)again.size(), again.data(), &reread, &rereadBytes));
    FUZZ_CHECK(rereadBytes == dataBytes && !memcmp(again.data(), stream.data, dataBytes));
    FUZZ_CHECK(reread.checksum == trailer.checksum && reread.outputBytes == trailer.outputBytes &&
               reread.compressedBytes == trailer.compressedBytes);
    return 0;
}
