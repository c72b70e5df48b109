// PrLayer: the props layer's life, the creation of its props and the game's handles on single props.
#include "Engine/Map/Props/PrLayerInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Map.h"

#include <new>
#include <stddef.h>
#include <string.h>

// Process-wide: the factor of the view distance of layers created from now on.
static float s_distanceFactor = 1.0f;

// Index entries are 16-bit: the tables stop growing there.
#define PROPS_TABLE_MAX 0x10000u

//============================================================================
// Life
//============================================================================
void PrSetDistanceFactor (float factor) {
    s_distanceFactor = factor ? factor : 1.0f;
}

float PrGetViewDistance (const PrProps * props) {
    ASSERT_TEXT(props, "props");
    return props->viewDistance;
}

PrProps * PrCreate (const MapParams & params) {
    PrProps * props = new PrProps;
    PoolInit(&props->propPool);
    props->modelData.HashSetSlotCount(64);
    props->idHash.HashSetSlotCount(64);
    props->adjusts.Add(PrAdjust {});
    props->effects.Add(PrEffect { 0, nullptr });
    const float view    = s_distanceFactor * PROPS_VIEW_DISTANCE;
    props->viewDistance = view < PROPS_VIEW_DISTANCE_MAX ? view : PROPS_VIEW_DISTANCE_MAX;

    // The partition holds at most 255 cells a side: a larger map keeps the
    // cells from its north-west corner, and props beyond them are never
    // candidates rather than the grid failing.
    const float cell    = (float)(PROPS_PARTITION_TILES * PARTITION_TILE_SIZE);
    const float maxSide = (float)(PARTITION_MAX_DIM - 1) * cell;
    float       rect[4] = { params.x0, params.y0, params.x1, params.y1 };
    if (rect[2] - rect[0] > maxSide || rect[3] - rect[1] > maxSide) {
        LogPrint(LOG_ERROR, "Props: map rectangle (%g, %g, %g, %g) is larger than the partition; cut to %g units",
                 rect[0], rect[1], rect[2], rect[3], maxSide);
        if (rect[2] - rect[0] > maxSide)
            rect[2] = rect[0] + maxSide;
        if (rect[3] - rect[1] > maxSide)
            rect[1] = rect[3] - maxSide;
    }
    props->partition.SetRecordOffset((u32)offsetof(IProps::Prop, tag));
    props->partition.Create(rect, PROPS_PARTITION_TILES);
    return props;
}

void PrDestroy (PrProps * props) {
    ASSERT_TEXT(props, "props");
    for (IProps::Prop * prop : props->propArray) {
        if (prop->model)
            HandleClose(prop->model);
        MemFree(prop->textureName);
        props->partition.RemoveObject(prop);
        prop->~Prop();
    }
    props->propArray.Clear();
    props->always.Clear();
    PoolFreeAll(&props->propPool);
    props->partition.Clear();
    while (PrModelData * data = props->modelData.Head()) {
        props->modelData.HashRemove(data);
        MemFree(data->fileName);
        delete data;
    }
    props->idHash.HashClear();
    delete props;
}

//============================================================================
// Props of the import
//============================================================================
PrModelData * PrModelDataFind (PrProps * props, const wchar_t * fileName) {
    ASSERT_TEXT(fileName, "fileName");
    if (PrModelData * data = props->modelData.HashFindStrI(fileName))
        return data;
    PrModelData * data = new PrModelData;
    data->fileName     = StrDup(fileName);
    props->modelData.HashAdd(data, StrHashI(data->fileName));
    return data;
}

u32 PrFootprintAlloc (PrProps * props, u32 count) {
    for (unsigned i = 0; i < props->footprintFree.Count(); ++i) {
        PrRange & range = props->footprintFree[i];
        if (range.count < count)
            continue;
        const u32 first = range.first;
        range.first += count;
        range.count -= count;
        if (!range.count)
            props->footprintFree.DeleteOrdered(i);
        return first;
    }
    const u32 first = props->footprint.Count();
    props->footprint.GrowZeroed(first + count);
    return first;
}

IProps::Prop * PrPropCreate (PrProps * props, u32 index, const PrRecord & record, const wchar_t * modelName) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(index == props->propArray.Count(), "index == props->propArray.Count()");
    IProps::Prop * prop = new (PoolAlloc(&props->propPool, sizeof(IProps::Prop), __FILE__)) IProps::Prop;
    prop->index         = index;
    prop->position      = record.position;
    prop->vecA          = record.vecA;
    prop->vecB          = record.vecB;
    prop->scale         = record.scale;
    prop->flags         = record.flags;
    prop->modelData     = PrModelDataFind(props, modelName);
    prop->pointCount    = record.pointCount;
    prop->pointFirst    = record.pointCount ? PrFootprintAlloc(props, record.pointCount) : 0;
    props->propArray.Add(prop);

    float radius = record.radius;
    if (!radius)
        radius = prop->modelData->radius * prop->scale;
    if (!radius)
        radius = PROPS_DEFAULT_RADIUS;
    if (prop->flags & PROP_FLAG_ALWAYS)
        props->always.Add(prop);
    else
        props->partition.SetObjectCircle(prop, prop->position.x, prop->position.y, radius);
    return prop;
}

//============================================================================
// The game's handles on single props
//============================================================================
void PrSetAnimating (PrProps * props, bool animating) {
    ASSERT_TEXT(props, "props");
    props->paused = !animating;
}

int PrFindById (const PrProps * props, u32 key) {
    ASSERT_TEXT(props, "props");
    const PrIdRecord * id = props->idHash.HashFindDword(key);
    return id ? (int)id->propIndex : -1;
}

void PrSetState (PrProps * props, u32 index, u32 blitSlot) {
    IProps::Prop * prop = PrPropAt(props, index);
    if (prop->model)
        ModelUpdateBlitTexture(prop->model, blitSlot);
}

void PrPlayAnimation (PrProps * props, u32 index, u32 sequence, u32 flags) {
    IProps::Prop * prop  = PrPropAt(props, index);
    prop->sequence      = sequence;
    prop->sequenceFlags = flags;
    if (prop->model)
        ModelPlaySequence(prop->model, sequence, flags);
}

static u32 AdjustKey (const float values[5]) {
    u32 key = 0;
    for (unsigned i = 0; i < 5; ++i) {
        u32 bits;
        memcpy(&bits, &values[i], sizeof(bits));
        key ^= bits;
    }
    return key;
}

void PrSetTextureAdjust (PrProps * props, u32 index, const float values[5]) {
    IProps::Prop * prop = PrPropAt(props, index);
    ASSERT_TEXT(values, "values");
    const u32 key   = AdjustKey(values);
    u32       found = props->adjusts.Count();
    for (u32 i = 0; i < props->adjusts.Count(); ++i) {
        const PrAdjust & entry = props->adjusts[i];
        if (entry.key == key && !memcmp(entry.values, values, sizeof(entry.values))) {
            found = i;
            break;
        }
    }
    if (found == props->adjusts.Count()) {
        if (found >= PROPS_TABLE_MAX) {
            LogPrint(LOG_ERROR, "Props: texture adjustment table full; prop %u keeps its adjustment", index);
            return;
        }
        PrAdjust entry;
        memcpy(entry.values, values, sizeof(entry.values));
        entry.key = key;
        props->adjusts.Add(entry);
    }
    if (found == prop->adjustIndex)
        return;
    prop->adjustIndex = (u16)found;
    if (prop->model)
        PrApplyTexture(props, prop);
}

void PrSetEffect (PrProps * props, u32 index, u32 key, PrEffectProc callback) {
    IProps::Prop * prop  = PrPropAt(props, index);
    u32            found = 0;
    if (key) {
        found = props->effects.Count();
        for (u32 i = 1; i < props->effects.Count(); ++i)
            if (props->effects[i].key == key) {
                found = i;
                break;
            }
        if (found == props->effects.Count()) {
            if (found >= PROPS_TABLE_MAX) {
                LogPrint(LOG_ERROR, "Props: texture effect table full; prop %u keeps its effect", index);
                return;
            }
            props->effects.Add(PrEffect { key, callback });
        }
    }
    prop->effectIndex = (u16)found;
    if (prop->model)
        PrApplyTexture(props, prop);
}

void PrCycleVisMode (PrProps * props) {
    ASSERT_TEXT(props, "props");
    const u32 previous = props->visMode;
    props->visMode     = (previous + 1) % PROPS_VIS_MODES;
    for (IProps::Prop * prop : props->propArray)
        if (prop->model)
            PrApplyVisMode(props, prop, previous);
}
