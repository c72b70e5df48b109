// MdlCombineGeomWrite: the geometry merge's output: each combo set's vertices group by group with its seams welded, its index lists at three levels of detail, and its mesh part.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

using namespace MdlCombine;

// The output's vertex and index blocks go back to the kept blocks when the
// store is freed, and come from them when one of their size is there: a
// character is combined again at every change of equipment. A block is not
// cut to its count: the few welded vertices it has room for cost less than
// a second block of its size.
template <class T>
static T * StoreTakeReusable (ComboTable * table, TArray<T> * array) {
    if (!array->Count())
        return (T *)MdlCombineAlloc(table, 0);
    T * block = array->Detach();
    table->store->reusable.Add(block);
    return block;
}

// Count := count in a kept block when there is one; every element is
// written after, so what the block held before stays only past the count.
template <class T>
static void SetCountInKept (TArray<T> * array, u32 count) {
    if (void * kept = ModelChunkStoreTakeKept((size_t)count * sizeof(T))) {
        array->Attach((T *)kept, 0);
        array->SetCount(count);
    }
    else {
        array->SetCountExact(count);
    }
}

// Step 5: the groups in creation order, each group's runs in the order they
// were added, every vertex with its group element set to the group's output
// index. A seam's output vertex takes the seam's position and normal, and
// the vertices welded onto it map to it.
static u32 WriteVertices (ComboSet * combo) {
    const GrFvf fvf          = combo->geosets[0].geo->vertexFvf;
    const u32   size         = GrFvfGetVertexSize(fvf);
    const u32   groupOffset  = GrFvfGetVertexSize(fvf & GR_FVF_POSITION);
    const u32   normalOffset = GrFvfGetVertexSize(fvf & (GR_FVF_POSITION | GR_FVF_GROUP));
    u64         total        = 0;
    for (const ComboGeoset & geoset : combo->geosets)
        total += geoset.geo->vertexCount;
    ASSERT(total * size <= 0xffffffffull);
    // Every byte up to the written count is written below; what a kept
    // block held before stays only in its unused tail.
    SetCountInKept(&combo->verts, (u32)(total * size));

    u8 *       dst     = combo->verts.Data();
    const u8 * dstTerm = dst + combo->verts.Count();
    u32        written = 0;
    for (const GroupData * group : combo->groups) {
        const u32 outIndex = (u32)group->outIndex;
        for (const CopyVertex * copy : group->copies) {
            TArray<u32> & map = combo->vertexMaps[copy->geoset];
            ASSERT_TEXT(dst + (u64)copy->count * size <= dstTerm, "dstVert <= combo.verts.Term()");
            ASSERT((u64)copy->first + copy->count <= map.Count());
            memcpy(dst, copy->src + (u64)copy->first * size, (u64)copy->count * size);
            u32 * to = map.Data() + copy->first;
            for (u32 i = 0; i < copy->count; ++i) {
                memcpy(dst + (u64)i * size + groupOffset, &outIndex, 4);
                to[i] = written + i;
            }
            if (const SeamVertex * seam = copy->seam) {
                memcpy(dst, seam->position, 12);
                memcpy(dst + normalOffset, seam->normal, 12);
                for (const SeamCopyCmd * cmd : seam->cmds)
                    if (cmd->copy == copy)
                        for (const CopyVertex * welded : cmd->verts)
                            combo->vertexMaps[welded->geoset][welded->first] = written;
            }
            dst += (u64)copy->count * size;
            written += copy->count;
        }
    }
    ASSERT_TEXT(dst <= dstTerm, "dstVert <= combo.verts.Term()");
    combo->verts.Trim(written * size);
    return written;
}

// Step 6: per level the geosets' lists one after the other, renumbered
// through their vertex maps. A level of the previous level's count shares
// that level's list, as a geoset of that level is the previous one's.
static void WriteIndices (ComboTable * table, ComboSet * combo, ModelMeshPart * part, ModelMeshGeometry * geo) {
    for (u32 level = 0; level < 3; ++level) {
        u64 count = 0;
        for (const ComboGeoset & geoset : combo->geosets)
            count += geoset.hdr->indexCounts[level];
        ASSERT(count <= 0xffffffffull);
        part->indexCounts[level] = (u32)count;
        if (level && count == part->indexCounts[level - 1]) {
            geo->indices[level] = geo->indices[level - 1];
            continue;
        }
        TArray<u16> & tris = combo->tris[level];
        SetCountInKept(&tris, (u32)count);
        u16 * dst = tris.Data();
        for (u32 g = 0; g < combo->geosets.Count(); ++g) {
            const ComboGeoset & geoset = combo->geosets[g];
            const TArray<u32> & map    = combo->vertexMaps[g];
            const u16 *         src    = geoset.geo->indices[level];
            // The part file's check kept its indices below its vertex
            // count, the map's length.
            ASSERT(map.Count() == geoset.geo->vertexCount);
            const u32 * to = map.Data();
            for (u32 i = 0; i < geoset.hdr->indexCounts[level]; ++i) {
                const u32 out = to[src[i]];
                ASSERT(out < 0x10000);
                *dst++ = (u16)out;
            }
        }
        ASSERT_TEXT(dst == tris.Data() + tris.Count(), "dstTriPtr==combo.tris[detailIndex].Term()");
        geo->indices[level] = StoreTakeReusable(table, &tris);
    }
}

// Step 7's group list: every group that is written or a cloth's, in
// creation order, its transforms the bones' new transform indices.
static void WriteGroups (ComboTable * table, const ComboSet * combo, const TransformRemap * remap, u32 boneCount,
                         ModelMeshGeometry * geo) {
    u32 groupCount = 0, transformCount = 0;
    for (const GroupData * group : combo->groups)
        if (group->flags) {
            ++groupCount;
            transformCount += group->transformCount;
        }
    ASSERT_TEXT(groupCount, "groupCounts.Count()");
    ASSERT_TEXT(transformCount, "transforms.Count()");
    u32 * counts     = (u32 *)MdlCombineAlloc(table, 4ull * groupCount);
    u32 * transforms = (u32 *)MdlCombineAlloc(table, 4ull * transformCount);
    u32   g = 0, t = 0;
    for (const GroupData * group : combo->groups) {
        if (!group->flags)
            continue;
        counts[g++] = group->transformCount;
        for (u32 i = 0; i < group->transformCount; ++i) {
            const u32 bone = group->transforms[i];
            ASSERT(bone < boneCount);
            ASSERT_TEXT(remap[bone].transform != -1, "(unsigned)-1!=transformRemap[group->transforms[i]].transform");
            transforms[t++] = (u32)remap[bone].transform;
        }
    }
    ASSERT_TEXT(t == transformCount, "sum == transforms->Count()");
    geo->groupCount           = groupCount;
    geo->groupTransformCounts = counts;
    geo->transformIndexCount  = transformCount;
    geo->transformIndices     = transforms;
}

void MdlCombineGeomWrite (ComboTable * table, const TransformRemap * remap, u32 boneCount) {
    CModelGeom * dest     = table->dest;
    u32          geoCount = 0;
    for (const ComboSet * combo : table->sets) {
        if (combo->geosets.Count())
            ++geoCount;
        else
            ASSERT_TEXT(combo->cloths.Count() || combo->clouds.Count(), "combo.cloths.Count() || combo.clouds.Count()");
    }
    ModelMeshPart *     parts = (ModelMeshPart *)MdlCombineAlloc(table, (u64)geoCount * sizeof(ModelMeshPart));
    ModelMeshGeometry * geos  = (ModelMeshGeometry *)MdlCombineAlloc(table, (u64)geoCount * sizeof(ModelMeshGeometry));
    u32                 geoIndex = 0;
    for (ComboSet * combo : table->sets) {
        if (!combo->geosets.Count())
            continue;
        ModelMeshPart *     part = &parts[geoIndex];
        ModelMeshGeometry * geo  = &geos[geoIndex];
        ++geoIndex;
        geo->vertexFvf   = combo->geosets[0].geo->vertexFvf;
        geo->vertexCount = WriteVertices(combo);
        geo->vertices    = StoreTakeReusable(table, &combo->verts);
        WriteIndices(table, combo, part, geo);
        WriteGroups(table, combo, remap, boneCount, geo);
        part->geoset   = geo;
        part->material = (u16)combo->mtlIndex;
    }
    ASSERT_TEXT(geoIndex == geoCount, "geoIndex==*geoCount");
    dest->m_meshPartCount = geoCount;
    dest->m_meshParts     = parts;

    // The seams have been written: what they held goes now.
    table->seams.SetCountExact(0);
    table->seamCmdPool.Clear();
    table->seamGroupPool.Clear();
    table->seamPool.Clear();
}
