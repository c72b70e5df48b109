// ModelEffectsFuzz: model effects tables from untrusted bytes: the check and fix-up of the whole file, its textures, and every lookup over the result.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Base/Rtl/Str.h"
#include "Engine/Model/ModelMatInt.h"

#include <string>

// Input: the table file's bytes. Once loaded, every key is looked up for its
// layers (from an empty material and from one of 12 layers) and, with every
// material key the table lists, for its binary entry, whose arrays are read
// whole.

static u32 FuzzQmetWord (const u8 * bytes, u32 pos) {
    u32 word;
    memcpy(&word, bytes + pos, 4);
    return word;
}

static const u8 * FuzzQmetFollow (const u8 * bytes, u32 field) {
    return bytes + field + (i32)FuzzQmetWord(bytes, field);
}

static void FuzzLayers (ModelEffectTable * table, u32 key, u32 start) {
    HGrTexture textures[16] = {};
    i32        ops[16]      = {};
    u32        flags[16]    = {};
    i32        a[16] = {}, b[16] = {};
    u32        count = start, result = 0, record = 0;
    int        found = ModelEffectLookupLayers(table, key, &count, textures, ops, flags, a, b, 3, &result, &record);
    FUZZ_CHECK(found);
    FUZZ_CHECK(count >= start && count <= 16);
    for (u32 i = start; i < count; ++i)
        FUZZ_CHECK(ops[i] >= 0 && ops[i] <= 14);
}

static void FuzzEntry (const ModelEffectTable * table, const ModelEffectEntry & entry) {
    u32 sum = 0;
    for (u32 i = 0; i < entry.texCount; ++i) {
        FUZZ_CHECK(entry.texKind[i] == 1 || entry.texKind[i] == 2);
        sum += entry.texIndex[i];
    }
    for (u32 i = 0; i < entry.constCount; ++i) {
        const char * name = ModelEffectConstName(table, entry.constName[i]);
        FUZZ_CHECK(name);
        sum += (u32)strlen(name) + entry.constKind[i];
        if (const u32 * value = ModelEffectConstValue(table, entry.constValue[i]))
            sum += value[0] + value[3];
    }
    if (entry.replacementPath)
        sum += StrLen(entry.replacementPath);
    volatile u32 kept = sum;
    (void)kept;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 16))
        return 0;
    MemFileClear();
    MemFileSet(L"fx.qmet", std::string((const char *)data, size));
    if (!ModelEffectsInitialize(MODEL_EFFECT_TABLE_1, L"fx.qmet"))
        return 0;
    ModelEffectTable * table = ModelEffectTableGet(MODEL_EFFECT_TABLE_1);
    const u8 *         bytes = table->table;
    FUZZ_CHECK(bytes);

    u32        keyCount = FuzzQmetWord(bytes, 16);
    u32        mtlCount = FuzzQmetWord(bytes, 32);
    const u8 * keys     = keyCount ? FuzzQmetFollow(bytes, 20) : nullptr;
    const u8 * mtlKeys  = mtlCount ? FuzzQmetFollow(bytes, 36) : nullptr;
    bool       archive  = ModelEffectTableIsArchive(table);
    // Enough keys and materials to reach every path; the check bounds the rest.
    for (u32 k = 0; k < keyCount && k < 64; ++k) {
        u32 key = FuzzQmetWord(keys, 4 * k);
        if (!ModelEffectHasKey(table, key, nullptr))
            continue;   // a key that the unsorted list hides
        FuzzLayers(table, key, 0);
        FuzzLayers(table, key, 12);
        for (u32 m = 0; m < mtlCount && m < 64; ++m) {
            ModelEffectEntry entry;
            u32              id   = archive ? FuzzQmetWord(mtlKeys, 4 * m) : 0;
            const wchar_t *  path = nullptr;
            if (!archive)
                path = (const wchar_t *)(mtlKeys + 4 * m + (i32)FuzzQmetWord(mtlKeys, 4 * m));
            if (ModelEffectFindBinary(table, key, id, path, &entry))
                FuzzEntry(table, entry);
        }
    }
    ModelEffectTableClear(MODEL_EFFECT_TABLE_1);
    return 0;
}
