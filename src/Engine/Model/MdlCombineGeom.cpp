// MdlCombineGeom: the geometry merge's collection: the bone groups of cloths and geosets, the vertex runs, the seams shared between part files and the joining of their groups, and the numbering of the groups.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <string.h>

using namespace MdlCombine;

// Enough buckets for the groups of a character's combo set and for the
// seams of all its part files.
#define GROUP_BUCKETS 64
#define SEAM_BUCKETS  1024

//============================================================================
// Vertices: position, group and normal lead every mergeable layout
//============================================================================
static u32 GroupOffset (GrFvf fvf) {
    return GrFvfGetVertexSize(fvf & GR_FVF_POSITION);
}

static u32 NormalOffset (GrFvf fvf) {
    return GrFvfGetVertexSize(fvf & (GR_FVF_POSITION | GR_FVF_GROUP));
}

static u32 VertexGroup (const u8 * vertex, u32 groupOffset) {
    u32 group;
    memcpy(&group, vertex + groupOffset, 4);
    return group;
}

// The combo set's vertex format is its geosets' (they all share it).
static GrFvf ComboFvf (const ComboSet * combo) {
    return combo->geosets[0].geo->vertexFvf;
}

static void MarkUsed (TransformRemap * remap, u32 boneCount, u32 bone) {
    ASSERT(bone < boneCount);
    remap[bone].BoneFlags = BONE_USED;
}

//============================================================================
// Groups: one per distinct sorted transform set of a combo set
//============================================================================
static GroupData * GroupAcquire (ComboTable * table, ComboSet * combo, const u32 * transforms, u32 count) {
    ASSERT_TEXT(count <= MAX_TRANSFORM_IDS, "transformCount <= MAX_TRANSFORM_IDS");
    u32 sorted[MAX_TRANSFORM_IDS];
    for (u32 i = 0; i < count; ++i) {
        u32 j = i;
        for (; j && sorted[j - 1] > transforms[i]; --j)
            sorted[j] = sorted[j - 1];
        sorted[j] = transforms[i];
    }
    u32 key = 0;
    for (u32 i = 0; i < count; ++i)
        key = MdlCombineRotl3(key ^ sorted[i]);

    if (!combo->groupIndex.heads.Count())
        MdlCombineIndexInit(&combo->groupIndex, GROUP_BUCKETS);
    for (i32 at = MdlCombineIndexFirst(&combo->groupIndex, key); at >= 0;
         at = MdlCombineIndexNext(&combo->groupIndex, at)) {
        GroupData * group = combo->groups[(u32)at];
        if (group->key == key && group->transformCount == count && !memcmp(group->transforms, sorted, 4 * count))
            return group;
    }
    GroupData * group     = table->groupPool.New();
    group->transformCount = count;
    memcpy(group->transforms, sorted, 4 * count);
    group->outIndex = -1;
    group->key      = key;
    const u32 at    = MdlCombineIndexAdd(&combo->groupIndex, key);
    ASSERT(at == combo->groups.Count());
    combo->groups.Add(group);
    return group;
}

// Step 1: the groups of the cloths (marked as the cloth's, their bones used),
// of the geosets (their bones are marked only where ordinary vertices use
// them), and the bones the clouds are bound to.
static void CollectGroups (ComboTable * table, ComboSet * combo, TransformRemap * remap, u32 boneCount) {
    for (u32 c = 0; c < combo->cloths.Count(); ++c) {
        const ModelClothRec *  cloth  = combo->cloths[c].cloth;
        TArray<GroupData *> & groups = *combo->clothGroups.PushSlot();
        u32                    used   = 0;
        for (u32 g = 0; g < cloth->groupCount; ++g) {
            const u32   n = cloth->groupTransformCounts[g];
            const u32 * t = cloth->groupValues + used;
            for (u32 i = 0; i < n; ++i)
                MarkUsed(remap, boneCount, t[i]);
            GroupData * group = GroupAcquire(table, combo, t, n);
            group->flags |= GROUP_CLOTH;
            groups.Add(group);
            used += n;
        }
        ASSERT_TEXT(used == cloth->valueCount, "transCount==cloth.transCount");
        for (u32 r = 0; r < cloth->colliderCount; ++r) {
            const u32 t = cloth->colliders[r].transform;
            MarkUsed(remap, boneCount, t);
            GroupAcquire(table, combo, &t, 1)->flags |= GROUP_CLOTH;
        }
    }
    for (const ComboGeoset & geoset : combo->geosets) {
        const ModelMeshGeometry * geo    = geoset.geo;
        TArray<GroupData *> &     groups = *combo->geosetGroups.PushSlot();
        u32                       used   = 0;
        for (u32 g = 0; g < geo->groupCount; ++g) {
            const u32 n = geo->groupTransformCounts[g];
            groups.Add(GroupAcquire(table, combo, geo->transformIndices + used, n));
            used += n;
        }
        ASSERT_TEXT(used == geo->transformIndexCount, "transforms==transTerm");
    }
    for (const ComboCloud & cloud : combo->clouds)
        if (cloud.cloud->transformSlot > 0)
            MarkUsed(remap, boneCount, (u32)cloud.cloud->transformSlot);
}

//============================================================================
// Seams
//============================================================================
static SeamVertex * SeamFind (const ComboTable * table, u32 keyA, u32 keyB) {
    for (i32 at = MdlCombineIndexFirst(&table->seamIndex, keyA + keyB); at >= 0;
         at = MdlCombineIndexNext(&table->seamIndex, at)) {
        SeamVertex * seam = table->seams[(u32)at];
        if (seam->keyA == keyA && seam->keyB == keyB)
            return seam;
    }
    return nullptr;
}

// A seam takes the position and normal of the first vertex met with its keys.
static SeamVertex * SeamCreate (ComboTable * table, u32 keyA, u32 keyB, const u8 * vertex, GrFvf fvf) {
    SeamVertex * seam = table->seamPool.New();
    seam->keyA        = keyA;
    seam->keyB        = keyB;
    memcpy(seam->position, vertex, 12);
    seam->position[3] = 1.0f;
    memcpy(seam->normal, vertex + NormalOffset(fvf), 12);
    const u32 at = MdlCombineIndexAdd(&table->seamIndex, keyA + keyB);
    ASSERT(at == table->seams.Count());
    table->seams.Add(seam);
    return seam;
}

static bool SameTexCoords (GrFvf fvf, u32 size, const u8 * a, const u8 * b) {
    // Without texture sets there is nothing that could tell them apart.
    if (!(fvf & GR_FVF_TEXCOORDS(8)))
        return true;
    return MdlFvfTexCoordsEqual(fvf, size, a, b);
}

static const u8 * CopySource (const CopyVertex * copy, u32 size) {
    return copy->src + (u64)copy->first * size;
}

static CopyVertex * CopyNew (ComboTable * table, const u8 * src, u32 first, u32 count, u32 geoset,
                             SeamVertex * seam) {
    CopyVertex * copy = table->copyPool.New();
    copy->src         = src;
    copy->first       = first;
    copy->count       = count;
    copy->geoset      = geoset;
    copy->seam        = seam;
    return copy;
}

// One seam vertex of a geoset: the seam's output vertex in this combo set
// with the same texture coordinates takes it, or it becomes one.
static void CollectSeamVertex (ComboTable * table, ComboSet * combo, u32 geosetIndex, const ModelSeam & record,
                               GroupData * group, GrFvf fvf, u32 size) {
    const u8 *    vertices = (const u8 *)combo->geosets[geosetIndex].geo->vertices;
    const u8 *    vertex   = vertices + (u64)record.vertex * size;
    SeamVertex *  seam     = SeamFind(table, record.keyA, record.keyB);
    SeamCopyCmd * match    = nullptr;
    if (!seam)
        seam = SeamCreate(table, record.keyA, record.keyB, vertex, fvf);
    else
        for (SeamCopyCmd * cmd : seam->cmds)
            if (cmd->combo == combo && SameTexCoords(fvf, size, CopySource(cmd->copy, size), vertex)) {
                match = cmd;
                break;
            }
    SeamGroup * seamGroup = table->seamGroupPool.New();
    seamGroup->group      = group;
    seam->groups.Add(seamGroup);

    CopyVertex * copy = CopyNew(table, vertices, record.vertex, 1, geosetIndex, seam);
    if (match) {
        match->verts.Add(copy);
        return;
    }
    SeamCopyCmd * cmd = table->seamCmdPool.New();
    cmd->copy         = copy;
    cmd->group        = group;
    cmd->combo        = combo;
    seam->cmds.Add(cmd);
    group->copies.Add(copy);
    group->flags |= GROUP_HAS_VERTICES;
}

// Step 2: the geoset's vertices in runs of one group, seam vertices one by
// one. Ordinary vertices mark their group's bones; seam vertices do not.
static void CollectVertices (ComboTable * table, ComboSet * combo, u32 geosetIndex, TransformRemap * remap,
                             u32 boneCount) {
    const ComboGeoset &         geoset = combo->geosets[geosetIndex];
    const ModelMeshGeometry *   geo    = geoset.geo;
    const GrFvf                 fvf    = geo->vertexFvf;
    const u32                   size   = GrFvfGetVertexSize(fvf);
    const u32                   offset = GroupOffset(fvf);
    const u8 *                  base   = (const u8 *)geo->vertices;
    const TArray<GroupData *> & groups = combo->geosetGroups[geosetIndex];
    ASSERT_TEXT(fvf == ComboFvf(combo), "combo->fvf == geoHdr.fvf");

    TArray<u32> & map = combo->vertexMaps[geosetIndex];
    map.SetCountExact(geo->vertexCount);
    memset(map.Data(), 0xff, map.Bytes());

    u32 seam = 0;
    u32 v    = 0;
    while (v < geo->vertexCount) {
        const u32   groupIndex = VertexGroup(base + (u64)v * size, offset);
        GroupData * group      = groups[groupIndex];
        if (seam < geoset.seamCount && geoset.seams[seam].vertex == v) {
            CollectSeamVertex(table, combo, geosetIndex, geoset.seams[seam], group, fvf, size);
            ++seam;
            ++v;
            continue;
        }
        for (u32 i = 0; i < group->transformCount; ++i)
            MarkUsed(remap, boneCount, group->transforms[i]);
        const u32 nextSeam = seam < geoset.seamCount ? geoset.seams[seam].vertex : geo->vertexCount;
        u32       end      = v + 1;
        while (end < nextSeam && VertexGroup(base + (u64)end * size, offset) == groupIndex)
            ++end;
        group->copies.Add(CopyNew(table, base, v, end - v, geosetIndex, nullptr));
        group->flags |= GROUP_HAS_VERTICES;
        v = end;
    }
    ASSERT_TEXT(v == geo->vertexCount, "srcVertexIndex == geoHdr.vertexCount");
    ASSERT_TEXT(seam == geoset.seamCount, "seamTerm==currSeamVert");
}

// Step 3: every output vertex of a seam goes to the group of the used bones
// of all its occurrences (at most four), in every combo set it is in; a
// seam whose bones nothing else uses keeps its groups and marks them.
static void JoinSeamGroups (ComboTable * table, TransformRemap * remap, u32 boneCount) {
    for (SeamVertex * seam : table->seams) {
        u32 joined[MAX_TRANSFORM_IDS];
        u32 count = 0;
        for (const SeamGroup * seamGroup : seam->groups) {
            const GroupData * group = seamGroup->group;
            for (u32 i = 0; i < group->transformCount; ++i) {
                const u32 t = group->transforms[i];
                ASSERT(t < boneCount);
                if (remap[t].BoneFlags == BONE_UNUSED)
                    continue;
                bool known = false;
                for (u32 j = 0; j < count && !known; ++j)
                    known = joined[j] == t;
                if (known)
                    continue;
                if (count == MAX_TRANSFORM_IDS) {
                    LogPrint(LOG_ERROR, "too many seam groups for combine");
                    continue;
                }
                joined[count++] = t;
            }
        }

        if (!count) {
            for (const SeamGroup * seamGroup : seam->groups)
                for (u32 i = 0; i < seamGroup->group->transformCount; ++i)
                    MarkUsed(remap, boneCount, seamGroup->group->transforms[i]);
            continue;
        }
        for (SeamCopyCmd * cmd : seam->cmds) {
            GroupData * group = GroupAcquire(table, cmd->combo, joined, count);
            if (group == cmd->group)
                continue;
            TArray<CopyVertex *> & old = cmd->group->copies;
            for (u32 i = 0; i < old.Count(); ++i)
                if (old[i] == cmd->copy) {
                    old.DeleteOrdered(i);
                    break;
                }
            if (!old.Count())
                cmd->group->flags &= ~GROUP_HAS_VERTICES;
            group->copies.Add(cmd->copy);
            group->flags |= GROUP_HAS_VERTICES;
            cmd->group = group;
        }
    }
}

//============================================================================
// The steps the combiner calls
//============================================================================
void MdlCombineGeomCollect (ComboTable * table, TransformRemap * remap, u32 boneCount) {
    ASSERT(table && (remap || !boneCount));
    if (!table->seamIndex.heads.Count())
        MdlCombineIndexInit(&table->seamIndex, SEAM_BUCKETS);
    for (ComboSet * combo : table->sets)
        CollectGroups(table, combo, remap, boneCount);
    for (ComboSet * combo : table->sets) {
        combo->vertexMaps.SetCountExact(0);
        for (u32 g = 0; g < combo->geosets.Count(); ++g)
            combo->vertexMaps.PushSlot();
        for (u32 g = 0; g < combo->geosets.Count(); ++g)
            CollectVertices(table, combo, g, remap, boneCount);
    }
    JoinSeamGroups(table, remap, boneCount);
}

bool MdlCombineGeomNumber (ComboTable * table) {
    bool tooMany = false;
    for (ComboSet * combo : table->sets) {
        i32 next = 0;
        for (GroupData * group : combo->groups)
            if (group->flags)
                group->outIndex = next++;
        // The vertex's group element picks its matrix by its first byte: a
        // group beyond 255 would draw with another group's matrices.
        if (next > 256)
            tooMany = true;
    }
    if (tooMany)
        LogPrint(LOG_ERROR, "Too many groups for '%S'", table->skelName ? table->skelName : L"");
    return !tooMany;
}
