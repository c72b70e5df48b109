// PrGetSightPropsPending: the props' sight records until the props layer gives them.
#include "Engine/Map/Props/Props.h"

#include "Base/Rtl/Assert.h"

// The least props hold no props, so there is nothing to append.
void PrGetSightProps (PrProps * props, TArray<PrSightProp> * out) {
    ASSERT_TEXT(props, "props");
    ASSERT(out);
}
