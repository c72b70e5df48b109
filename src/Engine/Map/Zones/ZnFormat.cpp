// ZnFormat: the Zones chunk's pieces that the reader and the bloater read alike, and the checks of what they read.
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <math.h>

bool ZnRefuse (const char * why) {
    LogPrint(LOG_ERROR, "Zones: %s", why);
    return false;
}

bool ZnReadBytes (ZnCursor * cursor, void * out, size_t bytes) {
    if ((size_t)(cursor->end - cursor->at) < bytes)
        return false;
    if (bytes)
        MemCopy(out, cursor->at, bytes);
    cursor->at += bytes;
    return true;
}

bool ZnReadU32 (ZnCursor * cursor, u32 * value) {
    u8 b[4];
    if (!ZnReadBytes(cursor, b, 4))
        return false;
    *value = (u32)b[0] | (u32)b[1] << 8 | (u32)b[2] << 16 | (u32)b[3] << 24;
    return true;
}

// count little-endian 4-byte words into an array, the bytes already known to be there.
template <class T>
static void ReadWords (ZnCursor * cursor, u32 count, TArray<T> * out) {
    static_assert(sizeof(T) == 4, "a word");
    out->SetCount(count);
    if (count)
        MemCopy(out->Data(), cursor->at, (size_t)count * 4);
    cursor->at += (size_t)count * 4;
}

bool ZnReadDefBody (ZnCursor * cursor, ZnDefRecord * record) {
    if (!ZnReadU32(cursor, &record->n) || !ZnReadU32(cursor, &record->m))
        return false;
    // Sizes in 64 bits: counts near 2^32 must not wrap into a short body.
    const u64 bytes = (u64)record->n * ZN_MODEL_BYTES + (u64)record->m * ZN_VARIANT_BYTES;
    if (bytes > (u64)(cursor->end - cursor->at))
        return false;
    const u32 n = record->n;
    ReadWords(cursor, n, &record->fadeKind);
    ReadWords(cursor, n, &record->size);
    ReadWords(cursor, n, &record->clearance);
    ReadWords(cursor, n, &record->density);
    ReadWords(cursor, n, &record->scale);
    record->pattern.SetCount(n);
    for (u32 i = 0; i < n; ++i)
        record->pattern[i] = cursor->at[i];
    cursor->at += n;
    ReadWords(cursor, n, &record->variantCount);
    ReadWords(cursor, record->m, &record->cumulative);
    ReadWords(cursor, record->m, &record->variantFlags);
    return true;
}

const char * ZnDefRecordProblem (const ZnDefRecord & record) {
    u64 variants = 0;
    for (u32 k = 0; k < record.n; ++k) {
        if (record.variantCount[k] > ZN_MAX_VARIANTS)
            return "more than 256 variants in one model";
        variants += record.variantCount[k];
        // Written as a negated range so that a NaN is refused too.
        if (!(record.scale[k] >= 0.0f && record.scale[k] <= ZN_MAX_SCALE))
            return "scale variation outside 0 to 0.5";
        if (record.pattern[k] > ZN_MAX_PATTERN)
            return "placement pattern above 4";
    }
    if (variants != record.m)
        return "variant counts do not add up to the variants";
    return nullptr;
}

bool ZnReadModelList (ZnCursor * cursor, TArray<u32> * indices, TArray<u32> * sizes) {
    indices->Clear();
    sizes->Clear();
    u8 count;
    if (!ZnReadBytes(cursor, &count, 1))
        return false;
    if (!count)
        return true;
    if ((size_t)(cursor->end - cursor->at) < (size_t)count * 4 + (count + 1u) / 2)
        return false;
    ReadWords(cursor, count, indices);
    sizes->SetCount(2u * count);
    for (u32 i = 0; i < count; ++i) {
        const u32 k = (i & 1) ? cursor->at[i / 2] >> 4 : cursor->at[i / 2] & 0xF;
        (*sizes)[2 * i]     = 8u << ((k + 1) / 2);
        (*sizes)[2 * i + 1] = 8u << (k / 2);
    }
    cursor->at += (count + 1u) / 2;
    return true;
}

const char * ZnZoneVerticesProblem (u32 vertexCount, const Vec2 * vertices) {
    if (vertexCount < 3)
        return "fewer than 3 vertices";
    for (u32 i = 0; i < vertexCount; ++i)
        if (!isfinite(vertices[i].x) || !isfinite(vertices[i].y))
            return "a vertex that is not a number";
    return nullptr;
}

u32 ZnDefIdTake (TArray<u8> * used, u32 id, u32 limit) {
    if (!used->Count())
        used->Add(1);       // id 0 is never a definition
    if (!id)
        id = used->Count();
    if (id > limit) {
        LogPrint(LOG_ERROR, "Zones: definition id %u is beyond the section's ids", id);
        return 0;
    }
    if (id >= used->Count()) {
        const unsigned old = used->Count();
        used->SetCount(id + 1);
        MemZero(used->Data() + old, used->Count() - old);
    }
    if ((*used)[id]) {
        LogPrint(LOG_ERROR, "Zones: definition id %u is used twice", id);
        return 0;
    }
    (*used)[id] = 1;
    return id;
}
