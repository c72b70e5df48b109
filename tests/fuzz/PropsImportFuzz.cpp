// PropsImportFuzz: the map's Bloated Props chunk from untrusted bytes, imported with and without its build data, checked and freed.
#include "FuzzUtil.h"

#include "Engine/Map/Props/PropsInt.h"

#include <string.h>

static const wchar_t s_names[] = L"rock.mdl\0Tree.mdl\0bark.tex\0";

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (!size || size > 1 << 20)
        return 0;
    FuzzBlock chunk(data, (unsigned)size);
    MapParams params;
    memset(&params, 0, sizeof(params));
    params.x0 = params.y0 = -12288;
    params.x1 = params.y1 = 12288;
    for (unsigned keep = 0; keep < 2; ++keep) {
        PrProps * props = PrDataImport(params, chunk.bytes, chunk.data, s_names, keep);
        if (!props)
            continue;
        const unsigned count = props->propArray.Count();
        FUZZ_CHECK((u64)count * PROPS_BLOAT_RECORD_BYTES <= chunk.bytes);
        for (unsigned i = 0; i < count; ++i) {
            const IProps::Prop * prop = props->propArray[i];
            FUZZ_CHECK(prop->index == i);
            FUZZ_CHECK(prop->modelData && prop->modelData->fileName);
            FUZZ_CHECK((u64)prop->pointFirst + prop->pointCount <= props->footprint.Count());
            FUZZ_CHECK(!prop->id || prop->id->propIndex == i);
        }
        for (u32 i = 0; i < props->idCount; ++i)
            FUZZ_CHECK(props->ids[i].propIndex < count);
        for (u16 owner : props->collisionOwners)
            FUZZ_CHECK(!owner || owner < count);
        for (const PrCollisionPoint & point : props->collisionPoints)
            FUZZ_CHECK(!point.id || point.id < props->collisionOwners.Count());
        FUZZ_CHECK(props->portalPoints.Count() % 2 == 0);
        if (!keep)
            FUZZ_CHECK(!props->collisionPoints.Count() && !props->collisionOwners.Count() && !props->portalPoints.Count());
        PrDestroy(props);
    }
    return 0;
}
