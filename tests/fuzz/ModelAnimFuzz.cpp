// ModelAnimFuzz: a stored model's skeleton with the animation files it names, from untrusted bytes: the files found and checked, the lists they name walked in turn, and their sequences merged into the expanded skeleton.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Model/ModelBloatInt.h"
#include "Engine/Model/ModelFileInt.h"

#include <string>

// Input: see MODEL_FUZZ_ANIM_FILES. Each chunk the expander reads is copied
// to a block of its own size, and each animation file lies on the memory
// disk in one of its own, so that a read past either is seen.

// The expanded skeleton reads back whole; every sequence names the model
// (0) or one of the files taken, and the names taken are as many as counted.
static void CheckExpanded (const TArray<u8> & out, const MdlSkelBloatResult & result) {
    MdlSkelLayout layout;
    FUZZ_CHECK(MdlSkelLayoutRead(out.Data(), out.Count(), &layout));
    for (u32 i = 0; i < layout.sequenceCount; ++i)
        FUZZ_CHECK(layout.sequences[MDL_SEQ_BYTES * i] <= result.animFileCount);
    FUZZ_CHECK(result.animFileCount <= 255);
    u32 names = 0;
    for (u32 i = 0; i < result.animFiles.Count(); i += 2)
        names += !result.animFiles[i] && !result.animFiles[i + 1];
    FUZZ_CHECK(!(result.animFiles.Count() % 2) && names == result.animFileCount);
    if (result.animFileCount)
        FUZZ_CHECK(layout.keyCount <= 255);
}

static void Expand (HRiff stored) {
    unsigned     skelBytes = 0, listBytes = 0;
    const void * skelChunk = RiffChunkLockRead(stored, MDL_PACKED_SKELETON, &skelBytes);
    if (!skelChunk)
        return;
    FuzzBlock skel((const uint8_t *)skelChunk, skelBytes);
    RiffChunkUnlockRead(stored, MDL_PACKED_SKELETON);
    const void * listChunk = RiffChunkLockRead(stored, MDL_PACKED_ANIM_FILES, &listBytes);
    FuzzBlock    list((const uint8_t *)listChunk, listChunk ? listBytes : 0);
    if (listChunk)
        RiffChunkUnlockRead(stored, MDL_PACKED_ANIM_FILES);
    TArray<u8>         out;
    MdlSkelBloatResult result;
    if (MdlBloatSkeleton(MODEL_FUZZ_MODEL, skel.data, skel.bytes, listChunk ? list.data : nullptr, list.bytes,
                         &out, &result) &&
        out.Count())
        CheckExpanded(out, result);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    const uint8_t * at  = data;
    const uint8_t * end = data + size;
    const uint8_t * part;
    unsigned        bytes;
    if (!FuzzNextPart(&at, end, &part, &bytes))
        return 0;
    FuzzBlock model(part, bytes);
    for (unsigned i = 0; i < MODEL_FUZZ_ANIM_FILES && FuzzNextPart(&at, end, &part, &bytes); ++i)
        MemFileSet(ModelFuzzAnimPath(i), std::string((const char *)part, bytes));
    if (ModelFileType(MODEL_FUZZ_MODEL, model.data, model.bytes))
        if (HRiff stored = RiffOpenData(RIFF_OPEN_IN_PLACE, model.bytes, model.data)) {
            Expand(stored);
            HandleClose(stored);
        }
    MemFileClear();
    return 0;
}
