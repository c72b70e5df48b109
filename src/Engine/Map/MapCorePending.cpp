// MapCorePending: what the small chunks use of the map core until its files are merged: the tagged sections, the map record's construction and the visibility allowance.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
bool MsChunkReadAny (unsigned stage, const u8 ** cursor, const u8 * end, unsigned * tag, unsigned * bytes) {
    const u8 * p = *cursor;
    if (stage == MAP_STAGE_STRIP) {
        ASSERT(bytes == nullptr);
        if (end - p < 1)
            return false;
        *tag    = *p;
        *cursor = p + 1;
        return true;
    }
    if (end - p < 5)
        return false;
    *tag = p[0];
    u32 length;
    MemCopy(&length, p + 1, 4);
    *cursor = p + 5;
    if (bytes)
        *bytes = length;
    return length <= (u64)(end - (p + 5));
}

void MsChunkWriteTag (unsigned stage, unsigned tag, unsigned bytes, unsigned * lengthPos, TArray<u8> * out) {
    ASSERT(tag < 256);
    const u8 tagByte = (u8)tag;
    out->Append(&tagByte, 1);
    if (stage == MAP_STAGE_STRIP)
        return;
    if (lengthPos)
        *lengthPos = out->Count();
    const u32 length = bytes;
    out->Append((const u8 *)&length, 4);
}

void MsChunkPatchLength (unsigned stage, unsigned lengthPos, TArray<u8> * out) {
    ASSERT(stage != MAP_STAGE_STRIP);
    const u32 length = out->Count() - lengthPos - 4;
    MemCopy(out->Data() + lengthPos, &length, 4);
}

static float s_allowance;

void MapVisSetObjectAllowance (float allowance) {
    s_allowance = allowance;
}

float MapVisGetObjectAllowance () {
    return s_allowance;
}

Map::Map ()
    : type(0), params{}, locations(nullptr), mission(), path(nullptr), pathEngine(nullptr), props(nullptr),
      sight(nullptr), terrain(nullptr), collision(nullptr), mapId(0), frameCount(0), camera{}, target{}, up{},
      paused(0), updateFlags(0), cubeMap(nullptr), debugState(0), environment(nullptr), light(nullptr),
      drawFlags(~0u), renderModels(64), occluders(nullptr), shore(nullptr), sound(nullptr), visData(nullptr),
      water(nullptr), zones(nullptr) {}
