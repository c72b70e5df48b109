// MdlCombineGeomPending: the geometry merge as far as the combiner needs it before the real one lands: each combo set's geosets placed one after the other, without seam welding.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

using MdlCombine::TransformRemap;

// The geometry merge with seam welding and shared vertex groups replaces
// these; until then every geoset keeps its own groups.

static u32 GroupsOf (const ModelMeshGeometry * g) {
    return g->groupCount ? g->groupCount : 1;
}
static u32 TransformsIn (const ModelMeshGeometry * g, u32 group) {
    return g->groupTransformCounts ? g->groupTransformCounts[group] : 1;
}
static u32 TransformAt (const ModelMeshGeometry * g, u32 at) {
    return g->transformIndices ? g->transformIndices[at] : 0;
}

const char * MdlCombineGeomProblem (const MdlCombinePart * file, u32 boneCount) {
    const ModelGeomData * g = file->geom;
    for (u32 i = 0; i < g->m_meshPartCount; ++i) {
        const ModelMeshGeometry * geo = g->m_meshParts[i].geoset;
        u64                       sum = 0;
        for (u32 k = 0; k < GroupsOf(geo); ++k) {
            if (TransformsIn(geo, k) > MAX_TRANSFORM_IDS)
                return "a group of more than four transforms";
            sum += TransformsIn(geo, k);
        }
        if (geo->transformIndices && sum != geo->transformIndexCount)
            return "group transforms";
        for (u32 k = 0; k < geo->transformIndexCount; ++k)
            if (TransformAt(geo, k) >= boneCount)
                return "transform index";
        const u32 size = GrFvfGetVertexSize(geo->vertexFvf);
        for (u32 v = 0; v < geo->vertexCount; ++v)
            if (((const u8 *)geo->vertices)[(u64)v * size + 12] >= GroupsOf(geo))
                return "vertex group";
    }
    for (u32 i = 0; i < g->m_clothCount; ++i) {
        const ModelClothRec & c = g->m_cloths[i];
        for (u32 k = 0; c.groupValues && k < c.valueCount; ++k)
            if (c.groupValues[k] >= boneCount)
                return "cloth transform";
        for (u32 k = 0; c.colliders && k < c.colliderCount; ++k)
            if (c.colliders[k].transform >= boneCount)
                return "cloth transform";
    }
    return nullptr;
}

void MdlCombineGeomCollect (ComboTable * table, TransformRemap * remap, u32 boneCount) {
    for (ComboSet * c : table->sets) {
        for (const ComboCloth & cloth : c->cloths) {
            for (u32 k = 0; cloth.cloth->groupValues && k < cloth.cloth->valueCount; ++k)
                remap[cloth.cloth->groupValues[k]].BoneFlags = MdlCombine::BONE_USED;
            for (u32 k = 0; cloth.cloth->colliders && k < cloth.cloth->colliderCount; ++k)
                remap[cloth.cloth->colliders[k].transform].BoneFlags = MdlCombine::BONE_USED;
        }
        for (const ComboGeoset & geo : c->geosets)
            for (u32 k = 0; k < geo.geo->transformIndexCount; ++k)
                remap[TransformAt(geo.geo, k)].BoneFlags = MdlCombine::BONE_USED;
        for (const ComboCloud & cloud : c->clouds)
            if (cloud.cloud->transformSlot > 0 && (u32)cloud.cloud->transformSlot < boneCount)
                remap[cloud.cloud->transformSlot].BoneFlags = MdlCombine::BONE_USED;
    }
}

void MdlCombineGeomNumber (ComboTable *) {
}

void MdlCombineGeomWrite (ComboTable * table, const TransformRemap * remap, u32) {
    u32 parts = 0;
    for (const ComboSet * c : table->sets)
        parts += c->vertexCount ? 1 : 0;
    ModelMeshPart *     out  = (ModelMeshPart *)MdlCombineAlloc(table, (u64)parts * sizeof(ModelMeshPart));
    ModelMeshGeometry * geos = (ModelMeshGeometry *)MdlCombineAlloc(table, (u64)parts * sizeof(ModelMeshGeometry));
    u32                 at   = 0;
    for (const ComboSet * c : table->sets) {
        if (!c->vertexCount)
            continue;
        u32 groups = 0, transforms = 0;
        for (const ComboGeoset & g : c->geosets) {
            groups += GroupsOf(g.geo);
            for (u32 k = 0; k < GroupsOf(g.geo); ++k)
                transforms += TransformsIn(g.geo, k);
        }
        u8 *  verts  = (u8 *)MdlCombineAlloc(table, (u64)c->vertexCount * c->vertexSize);
        u32 * counts = (u32 *)MdlCombineAlloc(table, 4ull * groups);
        u32 * slots  = (u32 *)MdlCombineAlloc(table, 4ull * transforms);
        u16 * lists[3];
        for (u32 l = 0; l < 3; ++l)
            lists[l] = (u16 *)MdlCombineAlloc(table, 2ull * c->indexCounts[l]);
        u32 vertexAt = 0, groupAt = 0, slotAt = 0, indexAt[3] = { 0, 0, 0 };
        for (const ComboGeoset & g : c->geosets) {
            MemCopy(verts + (u64)vertexAt * c->vertexSize, g.geo->vertices, (size_t)g.geo->vertexCount * c->vertexSize);
            for (u32 v = 0; v < g.geo->vertexCount; ++v)
                verts[(u64)(vertexAt + v) * c->vertexSize + 12] += (u8)groupAt;
            u32 src = 0;
            for (u32 k = 0; k < GroupsOf(g.geo); ++k) {
                counts[groupAt + k] = TransformsIn(g.geo, k);
                for (u32 n = 0; n < counts[groupAt + k]; ++n, ++src)
                    slots[slotAt++] = (u32)remap[TransformAt(g.geo, src)].transform;
            }
            for (u32 l = 0; l < 3; ++l)
                for (u32 k = 0; k < g.hdr->indexCounts[l]; ++k)
                    lists[l][indexAt[l]++] = (u16)(g.geo->indices[l][k] + vertexAt);
            vertexAt += g.geo->vertexCount;
            groupAt += GroupsOf(g.geo);
        }
        ModelMeshGeometry & geo  = geos[at];
        geo.vertexCount          = c->vertexCount;
        geo.vertexFvf            = c->fvf;
        geo.vertices             = verts;
        geo.indices[0]           = lists[0];
        geo.indices[1]           = lists[1];
        geo.indices[2]           = lists[2];
        geo.groupCount           = groups;
        geo.groupTransformCounts = counts;
        geo.transformIndexCount  = transforms;
        geo.transformIndices     = slots;
        out[at].geoset           = &geo;
        out[at].material         = (u16)c->mtlIndex;
        for (u32 l = 0; l < 3; ++l)
            out[at].indexCounts[l] = c->indexCounts[l];
        ++at;
    }
    table->dest->m_meshPartCount = parts;
    table->dest->m_meshParts     = out;
}
