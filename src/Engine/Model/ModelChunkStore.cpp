// ModelChunkStore: the blocks behind a parsed header or skeleton chunk.
#include "Engine/Model/ModelChunkInt.h"

#include "Base/Rtl/Mem.h"

void ModelChunkStoreFree (ModelChunkStore * store) {
    for (void * block : store->blocks)
        MemFree(block);
    store->blocks.Clear();
}
