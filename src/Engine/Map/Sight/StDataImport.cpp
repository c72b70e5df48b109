// StDataImport: the Bloated Sight chunk read into the layer's data, every offset and count checked against its bytes.
#include "Engine/Map/Sight/StInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Map.h"

#include <algorithm>

static u32 ReadU32 (const u8 * p) {
    u32 value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

// A section's body copied out; the cursor moves past it.
static bool ReadSection (const u8 ** cursor, const u8 * end, unsigned tag, TArray<u8> * out) {
    unsigned length = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, cursor, end, tag, &length)) {
        LogPrint(LOG_ERROR, "Sight: section %u is missing or runs past the chunk", tag);
        return false;
    }
    out->SetCountExact(length);
    if (length)
        MemCopy(out->Data(), *cursor, length);
    *cursor += length;
    return true;
}

// A model and its solids must lie inside the model bytes: the queries read
// them by these offsets without a check.
static bool CheckModel (const TArray<u8> & models, u32 offset) {
    const u64  size = models.Count();
    const u8 * base = models.Data();
    if ((u64)offset + ST_MODEL_HEAD_BYTES > size) {
        LogPrint(LOG_ERROR, "Sight: model at %u lies past the %u model bytes", offset, (unsigned)size);
        return false;
    }
    const u32 solids = ReadU32(base + offset);
    if ((u64)offset + ST_MODEL_HEAD_BYTES + (u64)solids * 4 > size) {
        LogPrint(LOG_ERROR, "Sight: model at %u lists %u solids past the model bytes", offset, solids);
        return false;
    }
    for (u32 s = 0; s < solids; ++s) {
        const u32 solid = ReadU32(base + offset + ST_MODEL_HEAD_BYTES + s * 4);
        if ((u64)solid + ST_SOLID_HEAD_BYTES > size) {
            LogPrint(LOG_ERROR, "Sight: solid at %u of model %u lies past the model bytes", solid, offset);
            return false;
        }
        const u32 planes = ReadU32(base + solid + 4);
        if ((u64)solid + ST_SOLID_HEAD_BYTES + (u64)planes * ST_PLANE_BYTES > size) {
            LogPrint(LOG_ERROR, "Sight: solid at %u has %u planes past the model bytes", solid, planes);
            return false;
        }
    }
    return true;
}

static bool CheckModels (const StData * data) {
    // Many placements share a model: each distinct offset is checked once.
    TArray<u32> offsets;
    offsets.SetCountExact(data->placements.Count());
    for (unsigned i = 0; i < offsets.Count(); ++i)
        offsets[i] = data->placements[i].model;
    std::sort(offsets.begin(), offsets.end());
    for (unsigned i = 0; i < offsets.Count(); ++i) {
        if (i && offsets[i] == offsets[i - 1])
            continue;
        if (!CheckModel(data->models, offsets[i]))
            return false;
    }
    return true;
}

// Every node reachable from the root must fit the tree bytes, list only
// placements that exist, have its children after it, each reached once, and
// lie no deeper than the build goes: the queries walk it recursively without
// a check and could otherwise loop, revisit a shared subtree without end or
// run out of stack.
static bool CheckTree (const TArray<u8> & tree, unsigned placementCount) {
    const u64 size = tree.Count();
    if (!size)
        return true;
    const u8 *  base = tree.Data();
    TArray<u8>  seen;
    seen.GrowZeroed(tree.Count());
    // Node offsets with their depths.
    TArray<u32> pending;
    pending.Add(0);
    pending.Add(0);
    while (pending.Count()) {
        const u32 depth = pending.Pop();
        const u32 node  = pending.Pop();
        if (depth > ST_TREE_MAX_DEPTH) {
            LogPrint(LOG_ERROR, "Sight: tree node at %u lies deeper than any tree is built", node);
            return false;
        }
        if ((u64)node + ST_NODE_HEAD_BYTES > size) {
            LogPrint(LOG_ERROR, "Sight: tree node at %u lies past the %u tree bytes", node, (unsigned)size);
            return false;
        }
        if (seen[node]) {
            LogPrint(LOG_ERROR, "Sight: tree node at %u is reached twice", node);
            return false;
        }
        seen[node]      = 1;
        const u32 count = ReadU32(base + node + 12);
        if ((u64)node + ST_NODE_HEAD_BYTES + (u64)count * 4 > size) {
            LogPrint(LOG_ERROR, "Sight: tree node at %u lists %u placements past the tree bytes", node, count);
            return false;
        }
        for (u32 i = 0; i < count; ++i) {
            const u32 index = ReadU32(base + node + ST_NODE_HEAD_BYTES + i * 4);
            if (index >= placementCount) {
                LogPrint(LOG_ERROR, "Sight: tree node at %u lists placement %u of %u", node, index, placementCount);
                return false;
            }
        }
        for (unsigned c = 0; c < 2; ++c) {
            const u32 child = ReadU32(base + node + c * 4);
            if (!child)
                continue;
            if (child <= node) {
                LogPrint(LOG_ERROR, "Sight: tree node at %u has a child at %u, not after it", node, child);
                return false;
            }
            pending.Add(child);
            pending.Add(depth + 1);
        }
    }
    return true;
}

bool StDataImport (StData * data, unsigned bytes, const void * chunk) {
    ASSERT(data);
    ASSERT(!data->placements.Count() && !data->ids);
    const u8 * p   = (const u8 *)chunk;
    const u8 * end = p + bytes;
    if (bytes < ST_HEADER_BYTES || ReadU32(p) != ST_SIGNATURE || ReadU32(p + 4) != ST_VERSION) {
        LogPrint(LOG_ERROR, "Sight: the chunk's header is not that of sight version %u", ST_VERSION);
        return false;
    }
    p += ST_HEADER_BYTES;

    if (!ReadSection(&p, end, ST_TAG_TREE, &data->tree))
        return false;
    unsigned length = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &p, end, ST_TAG_PLACEMENTS, &length)) {
        LogPrint(LOG_ERROR, "Sight: section %u is missing or runs past the chunk", ST_TAG_PLACEMENTS);
        return false;
    }
    if (length % sizeof(StPlacement)) {
        LogPrint(LOG_ERROR, "Sight: %u placement bytes are no whole number of placements", length);
        return false;
    }
    data->placements.SetCountExact(length / (unsigned)sizeof(StPlacement));
    if (length)
        MemCopy(data->placements.Data(), p, length);
    p += length;
    if (!ReadSection(&p, end, ST_TAG_MODELS, &data->models))
        return false;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &p, end, ST_TAG_END, nullptr)) {
        LogPrint(LOG_ERROR, "Sight: the chunk does not end after its sections");
        return false;
    }
    if (!CheckModels(data) || !CheckTree(data->tree, data->placements.Count()))
        return false;

    unsigned idCount = 0;
    for (const StPlacement & placement : data->placements)
        if (placement.id != -1)
            ++idCount;
    if (idCount)
        data->ids = new StIdRecord[idCount];
    unsigned next = 0;
    for (unsigned i = 0; i < data->placements.Count(); ++i) {
        const i32 id = data->placements[i].id;
        if (id == -1)
            continue;
        StIdRecord * record = &data->ids[next++];
        record->id          = (u32)id;
        record->index       = i;
        data->idHash.HashAdd(record, HashDword(record->id));
    }
    return true;
}
