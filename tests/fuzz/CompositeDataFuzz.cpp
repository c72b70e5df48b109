// CompositeDataFuzz: the composite data file parsed into the catalogue, and the choice and kind queries over whatever it accepted.
#include "FuzzUtil.h"

#include "Game/Composite/Composite.h"
#include "Game/Composite/CompositeInt.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock block(data, (unsigned)size);
    if (!CompositeDataLoad(block.data, block.bytes, "CompositeDataFuzz")) {
        FUZZ_CHECK(CompositeDataGetEntryCount() == 0 && CompositeDataGetTableCount() == 0);
        return 0;
    }
    const u32 tables  = CompositeDataGetTableCount();
    const u32 entries = CompositeDataGetEntryCount();
    FUZZ_CHECK(tables <= 255);
    FUZZ_CHECK(entries <= block.bytes / 4);
    // Every list answered lies in the pool (the sanitizer reads each id).
    u32 sum = 0;
    for (u32 race = 0; race <= tables; ++race) {
        for (u32 prof = 0; prof < COMPOSITE_PROFESSIONS; ++prof) {
            for (u32 type = 0; type < COMPOSITE_LIST_TYPES; ++type) {
                u32         count = 0;
                const u16 * ids   = CompositeDataGetChoices(type, race, prof, &count);
                FUZZ_CHECK(!ids == !count);
                FUZZ_CHECK(race < tables || !count);
                for (u32 i = 0; i < count; ++i)
                    sum += ids[i];
            }
        }
    }
    (void)sum;
    for (u32 id = 0; id <= entries; ++id) {
        const u32 kind = CompositeGetItemKind(id);
        FUZZ_CHECK(kind <= COMPOSITE_KINDS);
        FUZZ_CHECK((kind == COMPOSITE_KINDS) == (id == 0 || id >= entries));
        FUZZ_CHECK(CompositeItemIsUsable(id) == (kind >= COMPOSITE_KIND_ITEM && kind < COMPOSITE_KINDS));
        if (const CompositeEntry * entry = CompositeDataGetEntry(id))
            for (u32 file : entry->file)
                FUZZ_CHECK(!(file & COMPOSITE_FILE_ID_RESERVED_BIT));
    }
    TArray<u32> files;
    CompositeCollectAllFiles(&files);
    for (u32 file : files)
        FUZZ_CHECK(file != 0);
    CompositeDataFree();
    return 0;
}
