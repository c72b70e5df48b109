// GrModelBench: bringing 1,000 models with four-influence vertex groups up to date against a plain loop checking, storing and averaging the same matrices.
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrTrans.h"
#include "Bench.h"

#include <math.h>
#include <vector>

static const u32 MODELS = 1000;
static const u32 GROUPS = 4;  // per model, each blending four world slots
static const u32 SLOTS  = 7;  // group g blends slots g to g + 3
// Passes over all models per timed run, so that a run lasts well above the
// timer's resolution.
static const u32 PASSES = 20;

struct GroupVertex {
    float x, y, z;
    u32   group;
};

static GrMatrix Placement (u32 model, u32 slot) {
    const float a = 0.01f * (float)(model * SLOTS + slot);
    const float c = cosf(a), s = sinf(a);
    GrMatrix    m;
    const float r0[4] = { c, -s, 0, (float)model };
    const float r1[4] = { s, c, 0, (float)slot };
    const float r2[4] = { 0, 0, 1, 0.5f * (float)slot };
    GrMatrixFromRows(&m, r0, r1, r2);
    return m;
}

// A world matrix a slot refuses: a row of infinite or undefined length, or a
// move of a million or more; the product must check every stored slot so.
static bool SlotMatrixBad (const GrMatrix & m) {
    bool bad = false;
    for (unsigned r = 0; r < 3; ++r) {
        const float lengthSq = m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2];
        bad |= !(lengthSq < INFINITY) || !(fabsf(m.m[r][3]) < 1000000.0f);
    }
    return bad;
}

// The reference: the slots' matrices checked and stored, then each group's
// four averaged, the group's slots read from the geometry's table as the
// product reads them.
static void PlainStoreAndAverage (const std::vector<GrMatrix> & slots, const std::vector<u32> & slotsOfGroups,
                                  std::vector<GrMatrix> * stored, std::vector<GrMatrix> * groups) {
    for (u32 i = 0; i < MODELS; ++i) {
        GrMatrix *       store = stored->data() + i * SLOTS;
        const GrMatrix * src   = slots.data() + i * SLOTS;
        for (u32 w = 0; w < SLOTS; ++w) {
            if (SlotMatrixBad(src[w]))
                GrMatrixSetIdentity(&store[w]);
            else
                store[w] = src[w];
        }
        for (u32 g = 0; g < GROUPS; ++g) {
            const u32 * k   = slotsOfGroups.data() + 4 * g;
            GrMatrix &  out = (*groups)[i * GROUPS + g];
            for (unsigned r = 0; r < 3; ++r)
                for (unsigned c = 0; c < 4; ++c)
                    out.m[r][c] = (store[k[0]].m[r][c] + store[k[1]].m[r][c] + store[k[2]].m[r][c] +
                                   store[k[3]].m[r][c]) * 0.25f;
            out.flags = store[k[0]].flags | store[k[1]].flags | store[k[2]].flags | store[k[3]].flags;
        }
    }
}

// The average alone, over matrices already stored, the slots again from the table.
static void PlainAverage (const std::vector<GrMatrix> & stored, const std::vector<u32> & slotsOfGroups,
                          std::vector<GrMatrix> * groups) {
    for (u32 i = 0; i < MODELS; ++i)
        for (u32 g = 0; g < GROUPS; ++g) {
            const GrMatrix * s   = stored.data() + i * SLOTS;
            const u32 *      k   = slotsOfGroups.data() + 4 * g;
            GrMatrix &       out = (*groups)[i * GROUPS + g];
            for (unsigned r = 0; r < 3; ++r)
                for (unsigned c = 0; c < 4; ++c)
                    out.m[r][c] = (s[k[0]].m[r][c] + s[k[1]].m[r][c] + s[k[2]].m[r][c] + s[k[3]].m[r][c]) * 0.25f;
            out.flags = s[k[0]].flags | s[k[1]].flags | s[k[2]].flags | s[k[3]].flags;
        }
}

int main () {
    PropContext * previous = PropContextGet();
    PropContext * context  = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);

    std::vector<GroupVertex> vertices;
    std::vector<u16>         indices;
    std::vector<u32>         counts(GROUPS, 4);
    std::vector<u32>         slotsOfGroups;
    for (u32 g = 0; g < GROUPS; ++g) {
        for (u32 k = 0; k < 4; ++k)
            slotsOfGroups.push_back(g + k);
        const float h = (float)g;
        vertices.push_back({ -1, -1, h, g });
        vertices.push_back({ 0, 1, h, g });
        vertices.push_back({ 1, -1, h, g });
        for (u16 k = 0; k < 3; ++k)
            indices.push_back((u16)(3 * g + k));
    }
    HGrGeoset   geoset   = GrGeosetCreateGrouped((u32)vertices.size(), GR_FVF_POSITION | GR_FVF_GROUP, vertices.data(),
                                                 (u32)indices.size(), indices.data(), GROUPS, counts.data(),
                                                 (u32)slotsOfGroups.size(), slotsOfGroups.data(), 0);
    HGrTexture  texture  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 0, 0);
    const i32   op[1]    = { 0 };
    HGrMaterial material = GrMaterialCreate(1, &texture, op, nullptr, nullptr, nullptr, 0, 0);

    std::vector<HGrModel>   models;
    std::vector<CGrModel *> objects;
    std::vector<GrMatrix>   slots;
    for (u32 i = 0; i < MODELS; ++i) {
        HGrGeometry geometry = geoset;
        models.push_back(GrModelCreate(1, &geometry, &material, nullptr, nullptr));
        objects.push_back(IGrModelFromHandle(models.back()));
        for (u32 w = 0; w < SLOTS; ++w)
            slots.push_back(Placement(i, w));
    }

    // Ours, as an animation drives it: each slot set from the current world
    // transform, then the group matrices brought up to date as the transform
    // upcalls ask for them (bounds wait for the renderer or a ray test).
    const double ours = BenchTime([&] {
        for (u32 pass = 0; pass < PASSES; ++pass)
            for (u32 i = 0; i < MODELS; ++i) {
                for (u32 w = 0; w < SLOTS; ++w) {
                    GrTransformSetMatrix(GR_TRANSFORM_WORLD, &slots[i * SLOTS + w]);
                    GrModelSetWorldTransform(models[i], w);
                }
                IGrModelUpdateMatrices(objects[i]);
            }
    });
    // The update alone: slots marked changed without being set again.
    const double update = BenchTime([&] {
        for (u32 pass = 0; pass < PASSES; ++pass)
            for (CGrModel * model : objects) {
                model->m_combinedDirty = 1;
                IGrModelUpdateMatrices(model);
            }
    });
    // The renderer's full update: matrices, group spheres and submodel bounds.
    const double full = BenchTime([&] {
        for (u32 pass = 0; pass < PASSES; ++pass)
            for (CGrModel * model : objects) {
                model->m_combinedDirty = 1;
                IGrModelUpdateCombined(model);
            }
    });

    std::vector<GrMatrix> stored(MODELS * SLOTS);
    std::vector<GrMatrix> groups(MODELS * GROUPS);
    const double          plain = BenchTime([&] {
        for (u32 pass = 0; pass < PASSES; ++pass) {
            PlainStoreAndAverage(slots, slotsOfGroups, &stored, &groups);
            BenchKeep(groups);
        }
    });
    std::vector<GrMatrix> averageOnly(MODELS * GROUPS);
    const double          plainAverage = BenchTime([&] {
        for (u32 pass = 0; pass < PASSES; ++pass) {
            PlainAverage(stored, slotsOfGroups, &averageOnly);
            BenchKeep(averageOnly);
        }
    });

    // The figures are only worth reading when both sides agree.
    u32 mismatches = 0;
    for (u32 i = 0; i < MODELS; ++i) {
        for (u32 w = 0; w < SLOTS; ++w) {
            GrTransformSetMatrix(GR_TRANSFORM_WORLD, &slots[i * SLOTS + w]);
            GrModelSetWorldTransform(models[i], w);
        }
        u32              count;
        const GrMatrix * m = IGrModelGetSubmodelMatrices(objects[i], 0, &count);
        if (count != GROUPS) {
            ++mismatches;
            continue;
        }
        for (u32 g = 0; g < count; ++g) {
            const GrMatrix & want = groups[i * GROUPS + g];
            for (unsigned r = 0; r < 3; ++r)
                for (unsigned c = 0; c < 4; ++c)
                    if (m[g].m[r][c] != want.m[r][c])
                        ++mismatches;
            if (m[g].flags != want.flags)
                ++mismatches;
        }
    }

    const u32 ops = MODELS * PASSES;
    BenchReport("set 7 slots + update (per model)", ours, "store + average loop", plain, ops);
    BenchReport("update only (per model)", update, "average loop only", plainAverage, ops);
    BenchReport("update with bounds (per model)", full, "average loop only", plainAverage, ops);
    printf("set + update against the plain loop: %.2fx the time (goal: within 1.5x)\n",
           plain > 0 ? ours / plain : 0.0);
    printf("update only against the average loop: %.2fx the time (goal: within 1.5x)\n",
           plainAverage > 0 ? update / plainAverage : 0.0);
    printf("terms differing from the plain loop: %u\n", mismatches);

    for (HGrModel m : models)
        GrModelClose(m);
    GrMaterialClose(material);
    HandleClose(texture);
    HandleClose(geoset);
    PropContextSet(previous);
    PropContextDestroy(context);
    return 0;
}
