// Base64Fuzz: the Base64 decoder over untrusted text, with a re-encoding round trip.
#include "FuzzUtil.h"

#include "Base/Services/Base64.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock text(data, (unsigned)size);
    unsigned  decodedMax = Base64DecodeSize(text.bytes);
    FuzzBlock decoded(decodedMax);
    unsigned  decodedBytes = Base64Decode(text.bytes, (const char *)text.data, decodedMax, decoded.data);
    FUZZ_CHECK(decodedBytes <= decodedMax);

    // The bytes decoded must encode to a text that decodes to them again.
    unsigned  encodedMax = Base64EncodeSize(decodedBytes);
    FuzzBlock encoded(encodedMax);
    unsigned  encodedChars = Base64Encode(decodedBytes, decoded.data, encodedMax, (char *)encoded.data);
    FUZZ_CHECK(encodedChars >= 1 && encodedChars <= encodedMax);
    FUZZ_CHECK(encoded.data[encodedChars - 1] == 0);
    FuzzBlock again(Base64DecodeSize(encodedChars - 1));
    unsigned  againBytes = Base64Decode(encodedChars - 1, (const char *)encoded.data, again.bytes, again.data);
    FUZZ_CHECK(againBytes == decodedBytes);
    FUZZ_CHECK(!decodedBytes || !memcmp(again.data, decoded.data, decodedBytes));
    return 0;
}
