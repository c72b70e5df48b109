// GrModelCombine: how a model's world slots become the matrices and bounds of its geometry's vertex groups.
#include "Engine/Gr/GrModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"

#include <stdio.h>
#include <xmmintrin.h>

// Ends each of the four instruction sections.
static const u32 SECTION_END    = 0xFFFFFFFF;
static const u32 NO_GROUP       = 0xFFFFFFFF;
static const u32 MAX_INFLUENCES = 4;

// Process-wide scratch of the builder; models are built on one thread.
static TArray<u32> s_groupInfluences; // per group (all submodels): n
static TArray<u32> s_groupFirstSlot;  // per group: its first entry in s_groupSlots
static TArray<u32> s_groupSlots;      // the world slots of every group, group after group
static TArray<u32> s_slotKey;         // per world slot: the key of the group chosen so far
static TArray<u32> s_groupLowestSlot; // per group: the lowest slot that chose it

// Transform indices are bone numbers; no skeleton comes near this many. The
// bound keeps a stray index in a model file from sizing the slot arrays.
static const u32 MAX_WORLD_SLOTS = 0x10000;

static void LogRefusedGeometry (const CGrModel * model, u32 submodel, u32 group, const char * what, u32 value,
                                u32 limit) {
    LogPrint(LOG_ERROR, "GrCombiner: Model 0x%x submodel %u group %u: %s %u of %u; the model is not drawn",
             model->m_tag, submodel, group, what, value, limit);
}

// Appends a submodel's groups to the scratch and raises *slotCount to its
// transform count (refused beyond MAX_WORLD_SLOTS). Group data can come from
// model files: influence counts outside 1 to 4, an index array too short for
// the counts, or slots past the transform count are logged and refuse the
// geometry (false).
static bool DescribeGeometry (const CGrModel * model, u32 submodel, u32 * groupCount, u32 * slotCount) {
    const GrSubmodel & sub = model->m_submodel[submodel];
    u32                groups;
    u32                transforms;
    if (sub.geoset) {
        groups     = IGrGeosetGetGroupCount(sub.geoset);
        transforms = IGrGeosetGetTransformRange(sub.geoset);
    }
    else {
        groups     = sub.dynamic->GetGroupCount();
        transforms = sub.dynamic->GetTransformCount();
    }
    *groupCount = groups;
    if (transforms > *slotCount)
        *slotCount = transforms;
    if (transforms > MAX_WORLD_SLOTS) {
        LogRefusedGeometry(model, submodel, 0, "world slot count", transforms, MAX_WORLD_SLOTS);
        return false;
    }

    const u32 * counts     = nullptr;
    const u32 * slots      = nullptr;
    u32         indexCount = 0;
    const u32 * entries    = nullptr;
    if (sub.geoset) {
        IGrGeosetGetTransformInfo(sub.geoset, &counts, &slots);
        indexCount = sub.geoset->data->transformIndex.Count();
    }
    else {
        entries = sub.dynamic->GetGroupInfluences();
    }
    u32 pos = 0;
    for (u32 g = 0; g < groups; ++g) {
        const u32 n = sub.geoset ? counts[g] : *entries++;
        if (n == 0 || n > MAX_INFLUENCES) {
            LogRefusedGeometry(model, submodel, g, "influence count", n, MAX_INFLUENCES);
            return false;
        }
        const u32 * groupSlots = sub.geoset ? slots + pos : entries;
        if (sub.geoset && n > indexCount - pos) {
            LogRefusedGeometry(model, submodel, g, "transform index entry", pos + n, indexCount);
            return false;
        }
        for (u32 k = 0; k < n; ++k) {
            if (groupSlots[k] >= transforms) {
                LogRefusedGeometry(model, submodel, g, "world slot", groupSlots[k], transforms);
                return false;
            }
        }
        s_groupInfluences.Add(n);
        s_groupFirstSlot.Add(s_groupSlots.Count());
        s_groupSlots.Append(groupSlots, n);
        pos += n;
        if (!sub.geoset)
            entries += n;
    }
    return true;
}

// The layout of a model whose geometry was refused: no groups, so nothing of
// it is drawn, hit or bounded, and every world slot its geometry claims
// stored on its own, so that animating it stays harmless.
static void LayOutRefused (CGrModel * model, u32 slotCount, const TArray<GrMatrix> & saved) {
    const u32 submodels = model->m_submodel.Count();
    model->m_refused    = 1;
    model->m_groupRange.SetCount(submodels + 1);
    MemZero(model->m_groupRange.Data(), (size_t)(submodels + 1) * sizeof(u32));
    model->m_worldToCombined.SetCount(slotCount);
    model->m_combined.SetCount(slotCount);
    MemZero(model->m_combined.Data(), (size_t)slotCount * sizeof(GrMatrix));
    for (u32 w = 0; w < slotCount; ++w) {
        model->m_worldToCombined[w] = w;
        if (w < saved.Count())
            model->m_combined[w] = saved[w];
    }
    model->m_combineInstructions.Clear();
    model->m_combinedBound.Clear();
    model->m_combinedTransformedBound.Clear();
    model->m_dynasetToBound.Clear();
    for (GrSubmodel & sub : model->m_submodel)
        GrBoundClear(&sub.bound);
    model->m_combinedDirty = 0;
    model->m_boundsDirty   = 0;
}

static void SphereOfBound (GrSphere * sphere, const GrBound & bound) {
    sphere->x = bound.centre.x;
    sphere->y = bound.centre.y;
    sphere->z = bound.centre.z;
    sphere->r = bound.m_sphereRadius;
}

void IGrModelBuildCombiner (CGrModel * model) {
    // World matrices already stored survive a change of geometry.
    TArray<GrMatrix> saved;
    const u32        oldSlots = model->m_worldToCombined.Count();
    saved.SetCount(oldSlots);
    for (u32 w = 0; w < oldSlots; ++w) {
        const u32 storage = model->m_worldToCombined[w];
        if (storage < model->m_combined.Count())
            saved[w] = model->m_combined[storage];
        else
            MemZero(&saved[w], sizeof(GrMatrix));
    }

    // 1. Groups of every submodel and the group ranges.
    const u32 submodels = model->m_submodel.Count();
    s_groupInfluences.Clear();
    s_groupFirstSlot.Clear();
    s_groupSlots.Clear();
    model->m_groupRange.SetCount(submodels + 1);
    model->m_groupRange[0] = 0;
    u32  slotCount         = 0;
    bool refused           = false;
    for (u32 s = 0; s < submodels; ++s) {
        u32 groups = 0;
        if (!refused && !DescribeGeometry(model, s, &groups, &slotCount))
            refused = true;
        model->m_groupRange[s + 1] = model->m_groupRange[s] + groups;
    }
    if (refused) {
        // Every submodel's slots, so that each slot the model's owner may
        // set exists.
        slotCount = 0;
        for (u32 s = 0; s < submodels; ++s) {
            const GrSubmodel & sub = model->m_submodel[s];
            u32 transforms = sub.geoset ? IGrGeosetGetTransformRange(sub.geoset) : sub.dynamic->GetTransformCount();
            if (transforms > MAX_WORLD_SLOTS)
                transforms = MAX_WORLD_SLOTS;
            if (transforms > slotCount)
                slotCount = transforms;
        }
        LayOutRefused(model, slotCount, saved);
        return;
    }
    model->m_refused                 = 0;
    const u32 combinedTransformRange = model->m_groupRange[submodels];
    ASSERT(combinedTransformRange);

    // 2. Each slot goes with the group that blends the fewest slots, the
    // highest of those on a tie.
    s_slotKey.SetCount(slotCount);
    model->m_worldToCombined.SetCount(slotCount);
    for (u32 w = 0; w < slotCount; ++w) {
        s_slotKey[w]                = 0xFFFFFFFF;
        model->m_worldToCombined[w] = NO_GROUP;
    }
    u32 slotReferences = 0;
    for (u32 g = 0; g < combinedTransformRange; ++g) {
        const u32 transformCount = s_groupInfluences[g];
        ASSERT(transformCount);
        ASSERT(transformCount <= 4);
        const u32 key = (transformCount << 24) - g;
        for (u32 k = 0; k < transformCount; ++k) {
            const u32 w = s_groupSlots[s_groupFirstSlot[g] + k];
            ASSERT_TEXT(w < slotCount, "slot < transformCount");
            if (key < s_slotKey[w]) {
                s_slotKey[w]                = key;
                model->m_worldToCombined[w] = g;
            }
        }
        slotReferences += transformCount;
    }

    // 3. Storage. A blended group's entry holds the lowest slot that chose
    // it; its other slots, and slots no group reads, get entries past the
    // groups.
    s_groupLowestSlot.SetCount(combinedTransformRange);
    for (u32 g = 0; g < combinedTransformRange; ++g)
        s_groupLowestSlot[g] = NO_GROUP;
    for (u32 w = slotCount; w--;) {
        const u32 g = model->m_worldToCombined[w];
        if (g != NO_GROUP)
            s_groupLowestSlot[g] = w;
    }
    u32 next             = combinedTransformRange;
    u32 directPlacements = 0;
    for (u32 w = slotCount; w--;) {
        const u32 g = model->m_worldToCombined[w];
        if (g == NO_GROUP) {
            model->m_worldToCombined[w] = next++;
        }
        else if (s_groupInfluences[g] == 1) {
            ++directPlacements;
        }
        else if (s_groupLowestSlot[g] != w) {
            model->m_worldToCombined[w] = next++;
        }
    }
    const u32 totalTransformCount = next;
    ASSERT(combinedTransformRange >= directPlacements);
    ASSERT(totalTransformCount >= combinedTransformRange);
    model->m_combined.SetCount(totalTransformCount);
    MemZero(model->m_combined.Data(), (size_t)totalTransformCount * sizeof(GrMatrix));
    for (u32 w = 0; w < oldSlots && w < slotCount; ++w)
        model->m_combined[model->m_worldToCombined[w]] = saved[w];

    // 4. Instructions, most influences first, so that a blend reads the
    // world matrices before any later blend writes over their entries.
    const u32 instructionCount = combinedTransformRange + slotReferences - 2 * directPlacements + 4;
    model->m_combineInstructions.SetCount(instructionCount);
    u32 * out         = model->m_combineInstructions.Data();
    u32   instruction = 0;
    for (u32 n = MAX_INFLUENCES; n; --n) {
        for (u32 g = 0; g < combinedTransformRange; ++g) {
            if (s_groupInfluences[g] != n)
                continue;
            const u32 * slots = s_groupSlots.Data() + s_groupFirstSlot[g];
            if (n == 1 && model->m_worldToCombined[slots[0]] == g)
                continue;
            ASSERT(instruction + 1 + n <= instructionCount);
            out[instruction++] = g;
            for (u32 k = 0; k < n; ++k)
                out[instruction++] = model->m_worldToCombined[slots[k]];
        }
        ASSERT(instruction < instructionCount);
        out[instruction++] = SECTION_END;
    }
    ASSERT(instruction == instructionCount);

    // 5. Bounds in the geometry's own space.
    model->m_combinedBound.SetCount(combinedTransformRange);
    model->m_combinedTransformedBound.SetCount(combinedTransformRange);
    model->m_dynasetToBound.Clear();
    for (u32 s = 0; s < submodels; ++s) {
        const GrSubmodel & sub   = model->m_submodel[s];
        const u32          first = model->m_groupRange[s];
        const u32          end   = model->m_groupRange[s + 1];
        if (first == end)
            continue;
        GrBound * bounds = model->m_combinedBound.Element(first);
        if (sub.geoset) {
            IGrGeosetGetGroupBounds(sub.geoset, bounds);
        }
        else {
            for (u32 g = first; g < end; ++g)
                model->m_combinedBound[g] = *sub.dynamic->GetBound();
            model->m_dynasetToBound.Add(CGrModel::DynasetBound { sub.dynamic, bounds });
        }
        for (u32 g = first; g < end; ++g)
            SphereOfBound(model->m_combinedTransformedBound.Element(g), model->m_combinedBound[g]);
    }
    model->m_combinedDirty = 1;
}

//============================================================================
// Bringing a model up to date
//============================================================================
static void LogInvalidInstruction (const CGrModel * model, u32 position) {
    const u32   count = model->m_combineInstructions.Count();
    const u32 * words = model->m_combineInstructions.Data();
    LogPrint(LOG_ERROR, "GrCombiner: Invalid combine instruction at %u of %u for model 0x%x", position, count,
             model->m_tag);
    char line[32 + 9 * 64];
    u32  first = 0;
    u32  last  = count;
    if (count > 7) {
        snprintf(line, sizeof line, "GrCombiner: Instructions: ");
        first = position;
        last  = position + 8 < count ? position + 8 : count;
    }
    else {
        snprintf(line, sizeof line, "GrCombiner: All instructions: ");
    }
    size_t used = strlen(line);
    for (u32 i = first; i < last; ++i)
        used += (size_t)snprintf(line + used, sizeof line - used, "%08x ", words[i]);
    LogPrint(LOG_ERROR, "%s", line);
}

// One blend: the twelve terms of the N sources summed in source order, then
// scaled, a row of four at a time. Every source is read before the result is
// stored, because the group's own entry may be one of them.
template <u32 N>
static inline void Blend (GrMatrix * entries, u32 group, const u32 * sources, __m128 scale) {
    const GrMatrix & a     = entries[sources[0]];
    const GrMatrix & b     = entries[sources[1]];
    __m128           r0    = _mm_add_ps(_mm_loadu_ps(a.m[0]), _mm_loadu_ps(b.m[0]));
    __m128           r1    = _mm_add_ps(_mm_loadu_ps(a.m[1]), _mm_loadu_ps(b.m[1]));
    __m128           r2    = _mm_add_ps(_mm_loadu_ps(a.m[2]), _mm_loadu_ps(b.m[2]));
    u32              flags = a.flags | b.flags;
    if constexpr (N >= 3) {
        const GrMatrix & c = entries[sources[2]];
        r0                 = _mm_add_ps(r0, _mm_loadu_ps(c.m[0]));
        r1                 = _mm_add_ps(r1, _mm_loadu_ps(c.m[1]));
        r2                 = _mm_add_ps(r2, _mm_loadu_ps(c.m[2]));
        flags |= c.flags;
    }
    if constexpr (N >= 4) {
        const GrMatrix & d = entries[sources[3]];
        r0                 = _mm_add_ps(r0, _mm_loadu_ps(d.m[0]));
        r1                 = _mm_add_ps(r1, _mm_loadu_ps(d.m[1]));
        r2                 = _mm_add_ps(r2, _mm_loadu_ps(d.m[2]));
        flags |= d.flags;
    }
    GrMatrix & out = entries[group];
    _mm_storeu_ps(out.m[0], _mm_mul_ps(r0, scale));
    _mm_storeu_ps(out.m[1], _mm_mul_ps(r1, scale));
    _mm_storeu_ps(out.m[2], _mm_mul_ps(r2, scale));
    out.flags = flags;
}

// Whether any of the N source words names an entry outside the storage; one
// branch for all of them, since they almost never do.
template <u32 N>
static inline bool AnyOutside (const u32 * sources, u32 limit) {
    bool outside = sources[0] >= limit;
    if constexpr (N >= 2)
        outside |= sources[1] >= limit;
    if constexpr (N >= 3)
        outside |= sources[2] >= limit;
    if constexpr (N >= 4)
        outside |= sources[3] >= limit;
    return outside;
}

// Runs one section of N-influence instructions from *pos; returns the
// position of a word that names an entry outside the storage (the last word
// when the list ends inside a section), or SECTION_END.
template <u32 N>
static u32 RunSection (const u32 * words, u32 count, u32 * pos, GrMatrix * entries, u32 limit, __m128 factor) {
    u32 p = *pos;
    for (;;) {
        if (p >= count)
            return count - 1;
        const u32 g = words[p];
        // A section end is never a storage entry, so one test serves both.
        if (g >= limit) {
            if (g == SECTION_END)
                break;
            return p;
        }
        if (p + N >= count)
            return count - 1;
        const u32 * sources = words + p + 1;
        if (AnyOutside<N>(sources, limit)) {
            u32 k = 0;
            while (sources[k] < limit)
                ++k;
            return p + 1 + k;
        }
        if constexpr (N == 1)
            entries[g] = entries[sources[0]];
        else
            Blend<N>(entries, g, sources, factor);
        p += 1 + N;
    }
    *pos = p + 1;
    return SECTION_END;
}

// Runs the instructions; returns the position of the first word that names
// an entry outside the storage, or SECTION_END when all ran.
static u32 RunInstructions (CGrModel * model) {
    const u32 * words   = model->m_combineInstructions.Data();
    const u32   count   = model->m_combineInstructions.Count();
    GrMatrix *  entries = model->m_combined.Data();
    const u32   limit   = model->m_combined.Count();
    if (!count)
        return 0;
    u32 pos = 0;
    u32 bad = RunSection<4>(words, count, &pos, entries, limit, _mm_set1_ps(0.25f));
    if (bad == SECTION_END)
        bad = RunSection<3>(words, count, &pos, entries, limit, _mm_set1_ps(0.33333334f));
    if (bad == SECTION_END)
        bad = RunSection<2>(words, count, &pos, entries, limit, _mm_set1_ps(0.5f));
    if (bad == SECTION_END)
        bad = RunSection<1>(words, count, &pos, entries, limit, _mm_set1_ps(1.0f));
    return bad;
}

// Clears the dirty flag and runs the instructions, leaving the bounds to be
// redone; on a broken instruction the combiner is rebuilt instead and false
// returned, and the next request starts over.
static bool ModelRunMatrices (CGrModel * model) {
    model->m_combinedDirty = 0;
    const u32 bad          = RunInstructions(model);
    if (bad != SECTION_END) {
        LogInvalidInstruction(model, bad);
        IGrModelBuildCombiner(model);
        return false;
    }
    model->m_boundsDirty = 1;
    return true;
}

static bool RotatesOrScales (const GrMatrix & m) {
    return (m.flags & (GR_MATRIX_ROTATION | GR_MATRIX_SCALE)) != 0;
}

static void ModelUpdateBounds (CGrModel * model) {
    model->m_boundsDirty = 0;
    for (const CGrModel::DynasetBound & entry : model->m_dynasetToBound)
        *entry.bound = *entry.dynamic->GetBound();
    ASSERT_TEXT(model->m_combinedTransformedBound.Count(), "m_combinedTransformedBound.Count()");
    ASSERT_TEXT(model->m_combinedTransformedBound.Count() == model->m_combinedBound.Count(),
                "m_combinedTransformedBound.Count() == m_combinedBound.Count()");

    const GrMatrix * matrices = model->m_combined.Data();
    const GrBound *  bounds   = model->m_combinedBound.Data();
    GrSphere *       spheres  = model->m_combinedTransformedBound.Data();
    for (u32 g = model->m_combinedBound.Count(); g--;) {
        const GrMatrix & m = matrices[g];
        const Vec3 &     c = bounds[g].centre;
        GrSphere &       s = spheres[g];
        if (!RotatesOrScales(m)) {
            s.x = c.x + m.m[0][3];
            s.y = c.y + m.m[1][3];
            s.z = c.z + m.m[2][3];
            s.r = bounds[g].m_sphereRadius;
        }
        else {
            s.x = m.m[0][0] * c.x + m.m[0][1] * c.y + m.m[0][2] * c.z + m.m[0][3];
            s.y = m.m[1][0] * c.x + m.m[1][1] * c.y + m.m[1][2] * c.z + m.m[1][3];
            s.z = m.m[2][0] * c.x + m.m[2][1] * c.y + m.m[2][2] * c.z + m.m[2][3];
            s.r = bounds[g].m_sphereRadius * GrMatrixGetMaxScale(&m);
        }
    }

    const u32 * range = model->m_groupRange.Data();
    for (u32 i = 0; i < model->m_submodel.Count(); ++i) {
        GrSubmodel & sub   = model->m_submodel[i];
        const u32    first = range[i];
        const u32    count = range[i + 1] - first;
        if (count == 1 && !RotatesOrScales(matrices[first])) {
            // The box too, not just the sphere: it culls tighter.
            sub.bound = bounds[first];
            sub.bound.centre.x += matrices[first].m[0][3];
            sub.bound.centre.y += matrices[first].m[1][3];
            sub.bound.centre.z += matrices[first].m[2][3];
        }
        else if (count) {
            GrBoundFromSpheres(&sub.bound, count, spheres + first);
        }
        else {
            GrBoundClear(&sub.bound);
        }
    }
}

static void ModelCombine (CGrModel * model) {
    ASSERT_TEXT(model->m_combinedDirty || model->m_dynasetToBound.Count(),
                "m_combinedDirty || m_dynasetToBound.Count()");
    if (model->m_combinedDirty && !ModelRunMatrices(model))
        return;
    ModelUpdateBounds(model);
}

void IGrModelUpdateCombined (CGrModel * model) {
    if (model->m_refused)
        return;
    // A dynamic geometry may have moved since the last request, so its
    // model's bounds are redone every time.
    if (model->m_combinedDirty || model->m_dynasetToBound.Count())
        ModelCombine(model);
    else if (model->m_boundsDirty)
        ModelUpdateBounds(model);
}

void IGrModelUpdateMatrices (CGrModel * model) {
    if (model->m_refused)
        return;
    // The transform upcalls read matrices only: the spheres and submodel
    // bounds wait for the renderer or a ray test to ask for them.
    if (model->m_combinedDirty)
        ModelRunMatrices(model);
}
