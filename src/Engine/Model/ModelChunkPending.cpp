// ModelChunkPending: the header and skeleton chunk parsers until they arrive; every chunk is refused as of another version.
#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"


u32 ModelHeaderParse (const void *, unsigned, const ModelHeaderLists &, ModelGeomData *, ModelHeaderInfo * info,
                      ModelChunkStore *) {
    *info = ModelHeaderInfo();
    return MDL_PARSE_VERSION;
}

u32 ModelSkelParse (const void *, unsigned, u32, ModelSkelData *, ModelSkelInfo * info, ModelChunkStore *) {
    *info = ModelSkelInfo();
    return MDL_PARSE_VERSION;
}
