// MdlCombineGeomCheck: whether a part file's geometry can be merged: its groups, transforms, vertex groups, seams and cloth groups against the skeleton.
#include "Engine/Model/MdlCombineInt.h"

#include <string.h>

// Combined vertices are addressed by 16-bit indices.
#define MDL_COMBINE_MAX_VERTICES 0x10000u

// The layout the merge reads: position, group, normal (texture sets and the
// tangents may follow); no colour.
static bool MergeableFvf (GrFvf fvf) {
    const u32 needed = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL;
    return (fvf & needed) == needed && !(fvf & GR_FVF_DIFFUSE);
}

// Groups of at most MAX_TRANSFORM_IDS transforms that share out the
// transform list exactly, every transform a bone of the skeleton.
static const char * GroupsProblem (u32 groupCount, const u32 * groupCounts, u32 transformCount,
                                   const u32 * transforms, u32 boneCount) {
    if ((groupCount && !groupCounts) || (transformCount && !transforms))
        return "groups without their transform lists";
    u64 sum = 0;
    for (u32 g = 0; g < groupCount; ++g) {
        if (groupCounts[g] > MAX_TRANSFORM_IDS)
            return "a group of more than four transforms";
        sum += groupCounts[g];
    }
    if (sum != transformCount)
        return "group transform counts that do not add up";
    for (u32 t = 0; t < transformCount; ++t)
        if (transforms[t] >= boneCount)
            return "a transform that is no bone of the skeleton";
    return nullptr;
}

static const char * GeosetProblem (const ModelMeshPart & part, u32 seamCount, const ModelSeam * seams,
                                   u32 boneCount) {
    const ModelMeshGeometry * g = part.geoset;
    if (!g || !g->vertices || !g->vertexCount)
        return "a geoset without vertices";
    if (!MergeableFvf(g->vertexFvf))
        return "a vertex format without position, group and normal or with colour";
    if (g->vertexCount > MDL_COMBINE_MAX_VERTICES)
        return "a geoset of more vertices than 16-bit indices address";
    if (!g->groupCount)
        return "a geoset without groups";
    if (const char * problem = GroupsProblem(g->groupCount, g->groupTransformCounts, g->transformIndexCount,
                                             g->transformIndices, boneCount))
        return problem;

    const u32  size        = GrFvfGetVertexSize(g->vertexFvf);
    const u32  groupOffset = GrFvfGetVertexSize(g->vertexFvf & GR_FVF_POSITION);
    const u8 * vertices    = (const u8 *)g->vertices;
    // The highest of each is compared: a part file is checked at every
    // combination, and a loop without an exit in it runs several times faster.
    u32 highestGroup = 0;
    for (u32 v = 0; v < g->vertexCount; ++v) {
        u32 group;
        memcpy(&group, vertices + (u64)v * size + groupOffset, 4);
        highestGroup = group > highestGroup ? group : highestGroup;
    }
    if (highestGroup >= g->groupCount)
        return "a vertex of a group the geoset does not have";
    for (u32 level = 0; level < 3; ++level) {
        if (part.indexCounts[level] && !g->indices[level])
            return "an index list that is missing";
        const u16 * list         = g->indices[level];
        u32         highestIndex = 0;
        for (u32 i = 0; i < part.indexCounts[level]; ++i)
            highestIndex = list[i] > highestIndex ? list[i] : highestIndex;
        if (part.indexCounts[level] && highestIndex >= g->vertexCount)
            return "an index beyond the geoset's vertices";
    }
    // The merge walks the seams beside the vertices: one record a vertex at
    // most, in vertex order.
    if (seamCount && !seams)
        return "seams without their records";
    for (u32 s = 0; s < seamCount; ++s) {
        if (seams[s].vertex >= g->vertexCount)
            return "a seam beyond the geoset's vertices";
        if (s && seams[s].vertex <= seams[s - 1].vertex)
            return "seams out of vertex order";
    }
    return nullptr;
}

static const char * ClothProblem (const ModelClothRec & cloth, u32 boneCount) {
    if (const char * problem = GroupsProblem(cloth.groupCount, cloth.groupTransformCounts, cloth.valueCount,
                                             cloth.groupValues, boneCount))
        return problem;
    if (cloth.colliderCount && !cloth.colliders)
        return "cloth bone records that are missing";
    for (u32 r = 0; r < cloth.colliderCount; ++r)
        if (cloth.colliders[r].transform >= boneCount)
            return "a cloth bone record of no bone of the skeleton";
    return nullptr;
}

const char * MdlCombineGeomProblem (const MdlCombinePart * file, u32 boneCount) {
    ASSERT(file && file->geom);
    const CModelGeom *      geom = file->geom;
    // A file without its loader's seam lists has no seams.
    const ModelHeaderInfo * info  = file->info;
    const bool              seams = info && info->geosetSeamCounts && info->geosetSeams;
    if (geom->m_meshPartCount && !geom->m_meshParts)
        return "geosets without their data";
    for (u32 i = 0; i < geom->m_meshPartCount; ++i)
        if (const char * problem = GeosetProblem(geom->m_meshParts[i], seams ? info->geosetSeamCounts[i] : 0,
                                                 seams ? info->geosetSeams[i] : nullptr, boneCount))
            return problem;
    if (geom->m_clothCount && !geom->m_cloths)
        return "cloths without their data";
    for (u32 i = 0; i < geom->m_clothCount; ++i)
        if (const char * problem = ClothProblem(geom->m_cloths[i], boneCount))
            return problem;
    if (geom->m_cloudCount && !geom->m_clouds)
        return "clouds without their data";
    for (u32 i = 0; i < geom->m_cloudCount; ++i)
        if (geom->m_clouds[i].transformSlot > 0 && (u32)geom->m_clouds[i].transformSlot >= boneCount)
            return "a cloud bound to no bone of the skeleton";
    return nullptr;
}
