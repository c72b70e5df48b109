// ModelBloatFuzz: a stored model file from untrusted bytes through the expander: the header with its geosets and cloths, the skeleton with its coded keys, the small chunks, into the main and info files.
#include "FuzzUtil.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Model/ModelBloatInt.h"
#include "Engine/Model/ModelFileInt.h"

// Input: the stored file's bytes, copied to a block of their own size.

// The expanded files are chunk files of the stored type and of the info type.
static void CheckOutput (const TArray<u8> & bytes, unsigned type) {
    FUZZ_CHECK(RiffIsValid(bytes.Data(), bytes.Count()) == type);
    HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes.Count(), bytes.Data());
    FUZZ_CHECK(riff);
    HandleClose(riff);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock      file(data, (unsigned)size);
    const unsigned type = ModelFileType(L"Fuzz.mdl", file.data, file.bytes);
    if (!type)
        return 0;
    HRiff stored = RiffOpenData(RIFF_OPEN_IN_PLACE, file.bytes, file.data);
    if (!stored)
        return 0;
    TArray<u8> mainBytes, infoBytes;
    MdlBloatFile(L"C:\\fuzz\\Fuzz.mdl", stored, type, &mainBytes, &infoBytes);
    CheckOutput(mainBytes, type);
    // The skeleton written must read back whole, as an animation file's is.
    HRiff        main  = RiffOpenData(RIFF_OPEN_IN_PLACE, mainBytes.Count(), mainBytes.Data());
    unsigned     bytes = 0;
    const void * skel  = RiffChunkLockRead(main, MDL_CHUNK_SKELETON, &bytes);
    if (skel) {
        MdlSkelLayout layout;
        FUZZ_CHECK(MdlSkelLayoutRead(skel, bytes, &layout));
        FUZZ_CHECK(layout.sequenceCount);
        RiffChunkUnlockRead(main, MDL_CHUNK_SKELETON);
    }
    HandleClose(main);
    CheckOutput(infoBytes, MDL_FILE_TYPE);
    HandleClose(stored);
    return 0;
}
