// PrGetSightPropsPending: the props' records for the line-of-sight build, until the props' queries give them.
#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"

void PrGetSightProps (PrProps * props, TArray<PrSightProp> * out) {
    ASSERT_TEXT(props, "props");
    ASSERT(out);
    for (const IProps::Prop * prop : props->propArray) {
        // A prop without model data has no file to read solids from.
        if (!prop->modelData || !prop->modelData->fileName)
            continue;
        out->Add(PrSightProp { prop->modelData->fileName, prop->position, prop->vecB, prop->vecA, prop->scale,
                               prop->id ? prop->id->key : (u32)-1, prop->flags, prop->index });
    }
}
