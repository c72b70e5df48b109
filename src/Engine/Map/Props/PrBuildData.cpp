// PrBuildData: what the map's path and line-of-sight builds read of the props.
#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"

const u16 * PrGetPathableProps (const PrProps * props, u32 * count) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(count, "count");
    *count = props->collisionOwners.Count();
    return props->collisionOwners.Data();
}

void PrGetPathPoints (const PrProps * props, TArray<PrCollisionPoint> * collisionPoints,
                      TArray<PrPortalPoint> * portalPoints) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(collisionPoints, "collisionPoints");
    ASSERT_TEXT(portalPoints, "portalPoints");
    collisionPoints->Append(props->collisionPoints);
    portalPoints->Append(props->portalPoints);
}

void PrGetSightProps (const PrProps * props, TArray<PrSightProp> * out) {
    ASSERT_TEXT(props, "props");
    ASSERT(out);
    for (const IProps::Prop * prop : props->propArray) {
        // A prop without model data has no file to read solids from.
        if (!prop->modelData || !prop->modelData->fileName)
            continue;
        out->Add(PrSightProp{ prop->modelData->fileName, prop->position, prop->vecB, prop->vecA, prop->scale,
                              prop->id ? prop->id->key : (u32)-1, prop->flags, prop->index });
    }
}
