// Props: the props layer's life: creation over the map rectangle, its props and their shared model data, and its release.
#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <stddef.h>

static float s_distanceFactor = 1.0f;

void PrSetDistanceFactor (float factor) {
    s_distanceFactor = factor ? factor : 1.0f;
}

//============================================================================
// The chunk's name list
//============================================================================
void PrNamesBuild (PrNames * names, const wchar_t * list) {
    ASSERT_TEXT(!names->m_charIndex.Count(), "m_charIndex.Count() == 0");
    names->list = list;
    if (!list)
        return;
    for (u32 at = 0; list[at]; at += StrLen(list + at) + 1)
        names->m_charIndex.Add(at);
}

//============================================================================
// The layer
//============================================================================
PrProps * PrCreate (const MapParams & params) {
    PrProps * props = new PrProps;
    PoolInit(&props->propPool);
    props->modelData.HashSetSlotCount(8);
    props->idHash.HashSetSlotCount(8);
    const float distance = s_distanceFactor * PROPS_VIEW_DISTANCE;
    props->viewDistance  = distance < PROPS_VIEW_DISTANCE_MAX ? distance : PROPS_VIEW_DISTANCE_MAX;
    props->partition.SetRecordOffset((u32)offsetof(IProps::Prop, tag));
    const float rect[4] = { params.x0, params.y0, params.x1, params.y1 };
    props->partition.Create(rect, PROPS_PARTITION_TILES);
    // Index 0 of both tables means "none".
    PrAdjust none;
    MemZero(&none, sizeof(none));
    props->adjusts.Add(none);
    props->effects.Add(PrEffect { 0, nullptr });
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
        PoolFree(&props->propPool, prop);
    }
    props->propArray.Clear();
    props->partition.Clear();
    PoolFreeAll(&props->propPool);
    while (PrModelData * data = props->modelData.Head()) {
        props->modelData.HashRemove(data);
        MemFree(data->fileName);
        delete data;
    }
    props->idHash.HashClear();
    delete[] props->ids;
    delete props;
}

PrModelData * PrModelDataFind (PrProps * props, const wchar_t * fileName) {
    ASSERT(fileName);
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
    props->footprint.GrowBy(count);
    return first;
}

IProps::Prop * PrPropCreate (PrProps * props, u32 index, const PrRecord & record, const wchar_t * modelName) {
    IProps::Prop * prop = new (PoolAlloc(&props->propPool, sizeof(IProps::Prop), __FILE__)) IProps::Prop;
    prop->index         = index;
    prop->position      = record.position;
    prop->vecA          = record.vecA;
    prop->vecB          = record.vecB;
    prop->scale         = record.scale;
    prop->flags         = record.flags;
    prop->modelData     = PrModelDataFind(props, modelName);
    prop->pointCount    = record.pointCount;
    prop->pointFirst    = PrFootprintAlloc(props, record.pointCount);
    props->propArray.Add(prop);

    if (prop->flags & PROP_FLAG_ALWAYS) {
        props->always.Add(prop);
        return prop;
    }
    float radius = record.radius;
    if (!radius)
        radius = prop->modelData->radius * prop->scale;
    if (!radius)
        radius = PROPS_DEFAULT_RADIUS;
    const float rect[4] = { prop->position.x - radius, prop->position.y - radius, prop->position.x + radius,
                            prop->position.y + radius };
    props->partition.SetObjectRect(prop, rect);
    return prop;
}
