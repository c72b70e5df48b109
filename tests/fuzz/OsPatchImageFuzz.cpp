// OsPatchImageFuzz: a downloaded executable image through the self-update's checks.
#include "FuzzUtil.h"

#include "Base/Os/Win32/OsPatch.h"
#include "Base/Rtl/Crc.h"

// The input: the image as received.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock image(data, (unsigned)size);
    bool      program = OsPatchIsExecutableImage(image.data, image.bytes);
    bool      library = OsPatchIsLibraryImage(image.data, image.bytes);
    // An image is one kind or the other, never both.
    FUZZ_CHECK(!(program && library));
    u32 crc = CrcUpdate(0, image.data, image.bytes);
    FUZZ_CHECK(OsPatchCheckImage(image.data, image.bytes, image.bytes, crc) == program);
    FUZZ_CHECK(!OsPatchCheckImage(image.data, image.bytes, image.bytes + 1, crc));
    FUZZ_CHECK(!OsPatchCheckImage(image.data, image.bytes, image.bytes, crc ^ 1));
    return 0;
}
