// PropsGetModelPending: the prop layer's model query until the props layer lands: no prop has a model.
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

struct PrProps;

HandleRec * PrGetModel (const PrProps * props, u32 index) {
    (void)props;
    (void)index;
    return nullptr;
}
