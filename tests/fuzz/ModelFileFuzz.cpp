// ModelFileFuzz: a model file from untrusted bytes: its type and every small chunk through its reader (name lists, stored lists, the interface picture, record lists, nodes, class flags).
#include "FuzzUtil.h"

#include "Base/Rtl/Mem.h"
#include "Engine/Model/ModelFileInt.h"

// Input: the model file's bytes. Each chunk is copied to a block of its own
// size before it is read, so that a read past the chunk is seen.

// A list read from a chunk of that many bytes: the count and names inside it.
static void CheckNames (const ModelNameList & list, unsigned bytes) {
    if (!list.count)
        return;
    FUZZ_CHECK((u64)list.count * 2 + 4 <= bytes);
    u64 chars = 0;
    for (u32 i = 0; i < list.count; ++i) {
        const wchar_t * name = list.names[i];
        while (*name++)
            ++chars;
        ++chars;
    }
    FUZZ_CHECK(chars * 2 + 4 <= bytes);
}

static void ReadNameList (u32 id, const FuzzBlock & chunk) {
    ModelNameList list;
    const bool    read = ModelNameListRead(id, chunk.data, chunk.bytes, &list);
    FUZZ_CHECK(read || !list.count);
    CheckNames(list, chunk.bytes);
    ModelNameListFree(&list);
}

static void ReadStoredList (u32 id, const FuzzBlock & chunk) {
    ModelNameList list;
    ModelStoredNameListRead(id, chunk.data, chunk.bytes, &list);
    if (list.count)
        CheckNames(list, chunk.bytes - 4);
    ModelNameListFree(&list);
    TArray<u8> out;
    if (ModelStoredNameListExpand(id, chunk.data, chunk.bytes, &out))
        FUZZ_CHECK(out.Count() + 4 == chunk.bytes &&
                   (!out.Count() || !memcmp(out.Data(), chunk.data + 4, out.Count())));
    else
        FUZZ_CHECK(!out.Count());
}

static void ReadNodes (const FuzzBlock & chunk) {
    FuzzBlock copy(chunk.data, chunk.bytes);
    u32       count = 0;
    if (ModelNodesConvert(copy.data, copy.bytes, &count)) {
        FUZZ_CHECK((u64)count * 48 + 8 <= chunk.bytes);
        // A converted chunk differs only in its key times: heads stay.
        FUZZ_CHECK(!memcmp(copy.data, chunk.data, 8));
    }
    else
        FUZZ_CHECK(!count && !memcmp(copy.data, chunk.data, chunk.bytes));
    TArray<u8> out;
    if (ModelStoredNodesExpand(chunk.data, chunk.bytes, &out))
        FUZZ_CHECK(out.Count() == chunk.bytes);
}

static void ReadChunk (HRiff riff, u32 id) {
    unsigned     bytes;
    const void * data = RiffChunkLockRead(riff, id, &bytes);
    if (!data)
        return;
    FuzzBlock chunk((const uint8_t *)data, bytes);
    RiffChunkUnlockRead(riff, id);
    switch (id) {
        case MDL_CHUNK_TEXTURE_NAMES:
        case MDL_CHUNK_SOUND_PATHS:
        case MDL_CHUNK_ANIM_FILES:
        case MDL_CHUNK_MATERIAL_FILES:
        case MDL_CHUNK_SKEL_NAMES:
            ReadNameList(id, chunk);
            break;
        case MDL_PACKED_TEXTURE_NAMES:
        case MDL_PACKED_SOUND_PATHS:
        case MDL_PACKED_ANIM_FILES:
        case MDL_PACKED_MATERIAL_FILES:
        case MDL_PACKED_SKEL_NAMES:
            ReadStoredList(id, chunk);
            break;
        case MDL_CHUNK_UI_IMAGE: {
            const void * image;
            unsigned     imageBytes;
            if (ModelUiImageFind(chunk.data, chunk.bytes, &image, &imageBytes))
                FUZZ_CHECK((const uint8_t *)image >= chunk.data + 16 &&
                           (const uint8_t *)image + imageBytes == chunk.data + chunk.bytes);
            break;
        }
        case MDL_CHUNK_OUTLINES:
        case MDL_PACKED_OUTLINES:
        case MDL_CHUNK_BOUNDING_CYLINDERS: {
            const void * records;
            u32          count;
            const u32    version = id == MDL_CHUNK_BOUNDING_CYLINDERS ? MDL_CYLINDERS_VERSION : MDL_OUTLINES_VERSION;
            if (ModelRecordListFind(id, version, chunk.data, chunk.bytes, &records, &count)) {
                FUZZ_CHECK((u64)count * 16 + 8 <= chunk.bytes);
                u32 sum = 0;
                for (u64 i = 0; i < (u64)count * 16; ++i)
                    sum += ((const u8 *)records)[i];
                (void)sum;
            }
            break;
        }
        case MDL_CHUNK_NODES:
        case MDL_PACKED_NODES:
            ReadNodes(chunk);
            break;
        case MDL_CHUNK_CLASS_FLAGS: {
            u32 header, skel;
            ModelClassFlagsRead(chunk.data, chunk.bytes, &header, &skel);
            break;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock file(data, (unsigned)size);
    HRiff     riff = ModelFileOpen(L"Fuzz.mdl", file.data, file.bytes, 0);
    if (!riff)
        return 0;
    static const u32 s_ids[] = {
        MDL_CHUNK_UI_IMAGE,       MDL_CHUNK_OUTLINES,        MDL_CHUNK_TEXTURE_NAMES,    MDL_CHUNK_SOUND_PATHS,
        MDL_CHUNK_BOUNDING_CYLINDERS, MDL_CHUNK_ANIM_FILES,  MDL_CHUNK_NODES,            MDL_CHUNK_CLASS_FLAGS,
        MDL_CHUNK_MATERIAL_FILES, MDL_CHUNK_SKEL_NAMES,      MDL_PACKED_OUTLINES,        MDL_PACKED_TEXTURE_NAMES,
        MDL_PACKED_SOUND_PATHS,   MDL_PACKED_ANIM_FILES,     MDL_PACKED_NODES,           MDL_PACKED_MATERIAL_FILES,
        MDL_PACKED_SKEL_NAMES,
    };
    for (u32 id : s_ids)
        ReadChunk(riff, id);
    HandleClose(riff);
    return 0;
}
