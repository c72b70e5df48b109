// MdlCombineGeomTest: the geometry merge over combo sets laid out by hand: seams welded once per combo set and texture coordinates, seam groups joined, unused seam bones kept, detail levels, cloth-only sets, and the part-file checks.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Model/Model.h"
#include "ModelChunkWriter.h"
#include "ModelFileWriter.h"
#include "TestUtil.h"

#include <stdio.h>

#include <deque>
#include <map>
#include <set>
#include <vector>

namespace {

// Position, group, normal, one texture set: the layout part files carry.
struct GeomVtx {
    float pos[3];
    u32   group;
    float normal[3];
    float uv[2];
};
static_assert(sizeof(GeomVtx) == 36, "a vertex is 36 bytes");
const GrFvf kGeomFvf = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1);

// One geoset of a part file as the loader holds it.
struct GeomPart {
    std::vector<GeomVtx>   verts;
    std::vector<u16>       indices[3];
    std::vector<u32>       groupCounts;
    std::vector<u32>       transforms;
    std::vector<ModelSeam> seams;
    ModelMeshGeometry      geo  = {};
    ModelMeshPart          part = {};
};

struct GeomSeamMark {
    u32 keyA, keyB;
};

class MdlCombineGeomFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        m_dest        = new CModelGeom(L"combined");
        m_table.dest  = m_dest;
        m_table.store = &m_store;
        m_table.skelName = L"skel.mdl";
    }
    void TearDown () override {
        Clear();
        delete m_dest;
        LeaveInteractive();
    }
    void Clear () {
        for (ComboSet * combo : m_table.sets)
            delete combo;
        m_table.sets.SetCountExact(0);
        ModelGeomReleaseContents(m_dest);
        m_dest->m_meshPartCount = 0;
        m_dest->m_meshParts     = nullptr;
        ModelChunkStoreFree(&m_store);
    }
    // A fresh combination for the next case of a table.
    void Reset () {
        Clear();
        m_table.~ComboTable();
        new (&m_table) ComboTable();
        m_table.dest     = m_dest;
        m_table.store    = &m_store;
        m_table.skelName = L"skel.mdl";
        m_parts.clear();
        m_boneOf.clear();
    }

    ComboSet * Combo (u32 mtlIndex) {
        ComboSet * combo = new ComboSet();
        combo->mtlIndex  = (i32)mtlIndex;
        combo->fvf       = kGeomFvf;
        combo->vertexSize = sizeof(GeomVtx);
        m_table.sets.Add(combo);
        return combo;
    }

    // A geoset whose groups are the given transform sets; each vertex names
    // its group, and seam vertices carry their key pair.
    GeomPart & Part (const std::vector<std::vector<u32>> & groups) {
        GeomPart & p = m_parts.emplace_back();
        for (const auto & g : groups) {
            p.groupCounts.push_back((u32)g.size());
            p.transforms.insert(p.transforms.end(), g.begin(), g.end());
        }
        return p;
    }
    static u32 Vertex (GeomPart & p, u32 group, float x, float y, float z, float u, float v) {
        GeomVtx vtx = {{x, y, z}, group, {0, 0, 1}, {u, v}};
        p.verts.push_back(vtx);
        return (u32)p.verts.size() - 1;
    }
    static void Seam (GeomPart & p, u32 vertex, u32 keyA, u32 keyB) { p.seams.push_back({vertex, keyA, keyB}); }
    // Triangles over every vertex in order (a fan), the same at every level
    // unless levels are given.
    void Add (ComboSet * combo, GeomPart & p) {
        if (p.indices[0].empty()) {
            for (u32 i = 1; i + 1 < p.verts.size(); ++i)
                p.indices[0].insert(p.indices[0].end(), {0, (u16)i, (u16)(i + 1)});
            if (p.verts.size() < 3)
                p.indices[0] = {0, 0, 0};
        }
        for (u32 l = 1; l < 3; ++l)
            if (p.indices[l].empty())
                p.indices[l] = p.indices[l - 1];
        p.geo.vertexCount          = (u32)p.verts.size();
        p.geo.vertexFvf            = kGeomFvf;
        p.geo.vertices             = p.verts.data();
        p.geo.groupCount           = (u32)p.groupCounts.size();
        p.geo.groupTransformCounts = p.groupCounts.data();
        p.geo.transformIndexCount  = (u32)p.transforms.size();
        p.geo.transformIndices     = p.transforms.data();
        for (u32 l = 0; l < 3; ++l) {
            p.geo.indices[l]      = p.indices[l].data();
            p.part.indexCounts[l] = (u32)p.indices[l].size();
        }
        p.part.geoset = &p.geo;
        ComboGeoset entry {};
        entry.hdr       = &p.part;
        entry.geo       = &p.geo;
        entry.seamCount = (u32)p.seams.size();
        entry.seams     = p.seams.data();
        combo->geosets.Add(entry);
        combo->vertexCount += p.geo.vertexCount;
        for (u32 l = 0; l < 3; ++l)
            combo->indexCounts[l] += p.part.indexCounts[l];
    }

    // The merge with the bones numbered as the pruning numbers them: every
    // used bone gets the next transform.
    // False when the numbering refuses the groups: nothing is written then.
    bool Run (u32 boneCount = 16) {
        m_remap.assign(boneCount, MdlCombine::TransformRemap {});
        MdlCombineGeomCollect(&m_table, m_remap.data(), boneCount);
        if (!MdlCombineGeomNumber(&m_table))
            return false;
        i32 next = 0;
        for (MdlCombine::TransformRemap & r : m_remap) {
            r.transform = r.BoneFlags == MdlCombine::BONE_USED ? next++ : -1;
            if (r.transform >= 0)
                m_boneOf[r.transform] = (u32)(&r - m_remap.data());
        }
        MdlCombineGeomWrite(&m_table, m_remap.data(), boneCount);
        return true;
    }

    const GeomVtx * Out (u32 part) const { return (const GeomVtx *)m_dest->m_meshParts[part].geoset->vertices; }
    u32 OutCount (u32 part) const { return m_dest->m_meshParts[part].geoset->vertexCount; }
    // The bones of an output vertex's group.
    std::vector<u32> Bones (u32 part, u32 vertex) const {
        const ModelMeshGeometry * g     = m_dest->m_meshParts[part].geoset;
        const u32                 group = Out(part)[vertex].group;
        EXPECT_LT(group, g->groupCount);
        u32 first = 0;
        for (u32 i = 0; i < group && i < g->groupCount; ++i)
            first += g->groupTransformCounts[i];
        std::vector<u32> bones;
        for (u32 i = 0; group < g->groupCount && i < g->groupTransformCounts[group]; ++i)
            bones.push_back(m_boneOf.at(g->transformIndices[first + i]));
        return bones;
    }
    // The output vertices at a position.
    std::vector<u32> At (u32 part, float x, float y, float z) const {
        std::vector<u32> found;
        for (u32 v = 0; v < OutCount(part); ++v)
            if (Out(part)[v].pos[0] == x && Out(part)[v].pos[1] == y && Out(part)[v].pos[2] == z)
                found.push_back(v);
        return found;
    }
    // Every triangle of every level draws what the part drew: the same
    // texture coordinates, and the same position unless the vertex is a
    // seam's (which takes its seam's first position).
    void ExpectTrianglesKept (u32 part, const ComboSet * combo) const {
        const ModelMeshPart & out = m_dest->m_meshParts[part];
        for (u32 level = 0; level < 3; ++level) {
            u32 at = 0;
            for (const ComboGeoset & g : combo->geosets) {
                const GeomVtx * src = (const GeomVtx *)g.geo->vertices;
                for (u32 i = 0; i < g.hdr->indexCounts[level]; ++i, ++at) {
                    ASSERT_LT(at, out.indexCounts[level]);
                    const u16 o = out.geoset->indices[level][at];
                    ASSERT_LT(o, out.geoset->vertexCount);
                    const GeomVtx & a = src[g.geo->indices[level][i]];
                    const GeomVtx & b = Out(part)[o];
                    EXPECT_NEAR(a.uv[0], b.uv[0], 1.0 / 256) << level << " " << i;
                    EXPECT_NEAR(a.uv[1], b.uv[1], 1.0 / 256) << level << " " << i;
                    bool seam = false;
                    for (u32 s = 0; s < g.seamCount; ++s)
                        seam = seam || g.seams[s].vertex == g.geo->indices[level][i];
                    if (!seam) {
                        EXPECT_EQ(0, memcmp(a.pos, b.pos, 12)) << level << " " << i;
                    }
                }
            }
            EXPECT_EQ(at, out.indexCounts[level]);
        }
    }

    CModelGeom *                m_dest = nullptr;
    ModelChunkStore             m_store;
    ComboTable                  m_table;
    std::deque<GeomPart>        m_parts;
    std::vector<MdlCombine::TransformRemap> m_remap;
    std::map<u32, u32>          m_boneOf;   // new transform -> bone
};

// Two part files share seam keys along their border; a third file in another
// material meets them too. Each combo set holds the seam once per distinct
// texture coordinates, at the position and normal of the first occurrence.
TEST_F(MdlCombineGeomFixture, SeamsAppearOncePerComboSetAtTheFirstOccurrence) {
    ComboSet * skin = Combo(0);
    ComboSet * mail = Combo(1);
    GeomPart & torso = Part({{2}});
    Vertex(torso, 0, 0, 0, 0, 0, 0);
    Seam(torso, Vertex(torso, 0, 1, 0, 0, 0.5f, 0.5f), 7, 9);
    Vertex(torso, 0, 0, 1, 0, 0, 1);
    GeomPart & legs = Part({{2}});
    Vertex(legs, 0, 5, 5, 5, 0, 0);
    Seam(legs, Vertex(legs, 0, 1.01f, 0, 0, 0.501f, 0.5f), 7, 9);   // within 1/256
    Seam(legs, Vertex(legs, 0, 1.02f, 0, 0, 0.9f, 0.5f), 7, 9);     // other texture coordinates
    GeomPart & gloves = Part({{2}});
    Vertex(gloves, 0, 9, 9, 9, 0, 0);
    Seam(gloves, Vertex(gloves, 0, 1.03f, 0, 0, 0.5f, 0.5f), 7, 9);
    Vertex(gloves, 0, 9, 8, 9, 0, 0);
    torso.verts[1].normal[0] = 0.6f;
    torso.verts[1].normal[2] = 0.8f;
    Add(skin, torso);
    Add(skin, legs);
    Add(mail, gloves);
    Run();

    ASSERT_EQ(2u, m_dest->m_meshPartCount);
    EXPECT_EQ(0u, m_dest->m_meshParts[0].material);
    EXPECT_EQ(1u, m_dest->m_meshParts[1].material);
    // The skin: 6 vertices, of which the weld of the legs' first seam vertex
    // saves one; the seam's two vertices both stand at the torso's position.
    EXPECT_EQ(5u, OutCount(0));
    std::vector<u32> skinSeam = At(0, 1, 0, 0);
    ASSERT_EQ(2u, skinSeam.size());
    EXPECT_TRUE(At(0, 1.01f, 0, 0).empty());
    EXPECT_TRUE(At(0, 1.02f, 0, 0).empty());
    std::set<float> us;
    for (u32 v : skinSeam) {
        us.insert(Out(0)[v].uv[0]);
        EXPECT_EQ(0.6f, Out(0)[v].normal[0]);
        EXPECT_EQ(0.8f, Out(0)[v].normal[2]);
    }
    EXPECT_EQ((std::set<float>{0.5f, 0.9f}), us);
    // The gloves' set has it once, at the torso's position too.
    EXPECT_EQ(3u, OutCount(1));
    ASSERT_EQ(1u, At(1, 1, 0, 0).size());
    EXPECT_EQ(0.6f, Out(1)[At(1, 1, 0, 0)[0]].normal[0]);
    ExpectTrianglesKept(0, skin);
    ExpectTrianglesKept(1, mail);
}

TEST_F(MdlCombineGeomFixture, SeamVerticesWeldWithinOne256thOfTheirTextureCoordinates) {
    struct {
        float u, v;
        u32   vertices;
    } cases[] = {
        {0.5f, 0.25f, 1},        {0.503f, 0.2499f, 1}, {0.50390625f, 0.25f, 1},
        {0.51f, 0.25f, 2},       {0.5f, 0.26f, 2},     {0.505f, 0.25f, 2},
    };
    for (const auto & c : cases) {
        Reset();
        ComboSet * combo = Combo(0);
        GeomPart & a     = Part({{1}});
        Seam(a, Vertex(a, 0, 3, 0, 0, 0.5f, 0.25f), 1, 2);
        GeomPart & b = Part({{1}});
        Seam(b, Vertex(b, 0, 3, 0, 0, c.u, c.v), 1, 2);
        Add(combo, a);
        Add(combo, b);
        Run();
        ASSERT_EQ(1u, m_dest->m_meshPartCount);
        EXPECT_EQ(c.vertices, OutCount(0)) << c.u << " " << c.v;
        EXPECT_EQ(c.vertices, At(0, 3, 0, 0).size()) << c.u << " " << c.v;
        ExpectTrianglesKept(0, combo);
    }
}

// Bones 3 and 7 are used by ordinary vertices; the seam's occurrences sit in
// groups {3} and {3, 7}: both end in {3, 7}, in each combo set.
TEST_F(MdlCombineGeomFixture, SeamGroupsJoinToTheUnionOfTheirUsedBones) {
    ComboSet * first  = Combo(0);
    ComboSet * second = Combo(1);
    GeomPart & a = Part({{3}});
    Vertex(a, 0, 0, 0, 0, 0, 0);
    Seam(a, Vertex(a, 0, 1, 1, 1, 0, 0), 4, 4);
    Vertex(a, 0, 0, 2, 0, 0, 0);
    GeomPart & b = Part({{7, 3}, {1}});
    Vertex(b, 0, 5, 0, 0, 0, 0);
    Seam(b, Vertex(b, 0, 2, 2, 2, 0, 0), 4, 4);
    Vertex(b, 1, 5, 1, 0, 0, 0);
    Add(first, a);
    Add(second, b);
    Run();

    ASSERT_EQ(2u, m_dest->m_meshPartCount);
    ASSERT_EQ(1u, At(0, 1, 1, 1).size());
    ASSERT_EQ(1u, At(1, 1, 1, 1).size());
    EXPECT_EQ((std::vector<u32>{3, 7}), Bones(0, At(0, 1, 1, 1)[0]));
    EXPECT_EQ((std::vector<u32>{3, 7}), Bones(1, At(1, 1, 1, 1)[0]));
    EXPECT_EQ((std::vector<u32>{3}), Bones(0, At(0, 0, 0, 0)[0]));
    EXPECT_EQ((std::vector<u32>{1}), Bones(1, At(1, 5, 1, 0)[0]));
    // Groups are contiguous and in output order.
    for (u32 part = 0; part < 2; ++part)
        for (u32 v = 1; v < OutCount(part); ++v) {
            EXPECT_LE(Out(part)[v - 1].group, Out(part)[v].group) << part << " " << v;
        }
    EXPECT_EQ(MdlCombine::BONE_UNUSED, m_remap[5].BoneFlags);
    ExpectTrianglesKept(0, first);
    ExpectTrianglesKept(1, second);
}

// A seam of bone 5, which nothing else uses, keeps its group and bone 5 is
// marked used; a bone only in a group whose seam moved away stays unused.
TEST_F(MdlCombineGeomFixture, SeamBonesUsedByNothingElseAreKeptAndMarked) {
    ComboSet * combo = Combo(0);
    GeomPart & a     = Part({{2}, {5}, {9}});
    Vertex(a, 0, 0, 0, 0, 0, 0);
    Seam(a, Vertex(a, 1, 1, 0, 0, 0, 0), 11, 12);
    Seam(a, Vertex(a, 2, 2, 0, 0, 0, 0), 13, 14);
    GeomPart & b = Part({{2}});
    Vertex(b, 0, 0, 5, 0, 0, 0);
    Seam(b, Vertex(b, 0, 2, 0, 0, 0, 0), 13, 14);
    Add(combo, a);
    Add(combo, b);
    Run();

    EXPECT_EQ(MdlCombine::BONE_USED, m_remap[5].BoneFlags);
    EXPECT_EQ(MdlCombine::BONE_UNUSED, m_remap[9].BoneFlags) << "its seam joins bone 2, which others use";
    EXPECT_EQ(MdlCombine::BONE_USED, m_remap[2].BoneFlags);
    ASSERT_EQ(1u, m_dest->m_meshPartCount);
    EXPECT_EQ((std::vector<u32>{5}), Bones(0, At(0, 1, 0, 0)[0]));
    ASSERT_EQ(1u, At(0, 2, 0, 0).size());
    EXPECT_EQ((std::vector<u32>{2}), Bones(0, At(0, 2, 0, 0)[0]));
    // The group of bone 9 lost its only vertex and is not written.
    const ModelMeshGeometry * g = m_dest->m_meshParts[0].geoset;
    EXPECT_EQ(2u, g->groupCount);
    ExpectTrianglesKept(0, combo);
}

TEST_F(MdlCombineGeomFixture, MoreThanFourSeamBonesAreLoggedAndLeftOut) {
    ComboSet * combo = Combo(0);
    GeomPart & user  = Part({{1, 2, 3, 4}, {5}});
    Vertex(user, 0, 0, 0, 0, 0, 0);
    Vertex(user, 1, 0, 1, 0, 0, 0);
    Seam(user, Vertex(user, 0, 8, 8, 8, 0, 0), 1, 1);
    GeomPart & other = Part({{5}});
    Seam(other, Vertex(other, 0, 8, 8, 8, 0.5f, 0), 1, 1);
    Add(combo, user);
    Add(combo, other);
    CTestLogCapture log;
    Run();
    EXPECT_EQ(1, log.Count(L"too many seam groups for combine"));
    ASSERT_EQ(2u, At(0, 8, 8, 8).size());
    for (u32 v : At(0, 8, 8, 8))
        EXPECT_EQ((std::vector<u32>{1, 2, 3, 4}), Bones(0, v));
}

// Equal counts at every level: one list, which the model turns into one
// geoset and two duplicates; fewer indices at level 1 make a list of its own.
TEST_F(MdlCombineGeomFixture, DetailLevelsOfEqualCountsShareOneGeoset) {
    ComboSet * same  = Combo(0);
    ComboSet * fewer = Combo(1);
    GeomPart & a     = Part({{1}});
    for (int i = 0; i < 4; ++i)
        Vertex(a, 0, (float)i, 0, 0, 0, 0);
    GeomPart & b = Part({{1}});
    for (int i = 0; i < 4; ++i)
        Vertex(b, 0, (float)i, 1, 0, 0, 0);
    b.indices[0] = {0, 1, 2, 0, 2, 3};
    b.indices[1] = {3, 2, 0};
    b.indices[2] = {3, 2, 0};
    Add(same, a);
    Add(fewer, b);
    Run();

    ASSERT_EQ(2u, m_dest->m_meshPartCount);
    const ModelMeshPart & p0 = m_dest->m_meshParts[0];
    EXPECT_EQ(p0.indexCounts[0], p0.indexCounts[1]);
    EXPECT_EQ(p0.indexCounts[1], p0.indexCounts[2]);
    const ModelMeshPart & p1 = m_dest->m_meshParts[1];
    EXPECT_EQ(6u, p1.indexCounts[0]);
    EXPECT_EQ(3u, p1.indexCounts[1]);
    EXPECT_EQ(3u, p1.indexCounts[2]);
    ExpectTrianglesKept(0, same);
    ExpectTrianglesKept(1, fewer);

    ModelGeomPrepare(m_dest);
    CGrGeoset * level0 = IGrGeosetFromHandle(m_dest->m_lodGeosets[0][0]);
    EXPECT_EQ(level0, IGrGeosetFromHandle(m_dest->m_lodGeosets[1][0]));
    EXPECT_EQ(level0, IGrGeosetFromHandle(m_dest->m_lodGeosets[2][0]));
    EXPECT_NE(IGrGeosetFromHandle(m_dest->m_lodGeosets[0][1]), IGrGeosetFromHandle(m_dest->m_lodGeosets[1][1]));
    EXPECT_EQ(IGrGeosetFromHandle(m_dest->m_lodGeosets[1][1]), IGrGeosetFromHandle(m_dest->m_lodGeosets[2][1]));
}

// A combo set of cloths only makes no mesh part; its cloth's groups and bone
// records mark their bones.
TEST_F(MdlCombineGeomFixture, AClothOnlyComboSetGetsNoGeoset) {
    ComboSet * mesh  = Combo(0);
    ComboSet * cape  = Combo(1);
    GeomPart & a     = Part({{1}});
    Vertex(a, 0, 0, 0, 0, 0, 0);
    Add(mesh, a);
    const u32          counts[]     = {2, 1};
    const u32          transforms[] = {4, 6, 8};
    ModelClothCollider collider     = {};
    collider.transform              = 10;
    ModelClothRec cloth             = {};
    cloth.groupCount                = 2;
    cloth.groupTransformCounts      = counts;
    cloth.valueCount                = 3;
    cloth.groupValues               = transforms;
    cloth.colliderCount             = 1;
    cloth.colliders                 = &collider;
    cape->cloths.Add(ComboCloth {nullptr, &cloth});
    Run();

    ASSERT_EQ(1u, m_dest->m_meshPartCount);
    EXPECT_EQ(0u, m_dest->m_meshParts[0].material);
    for (u32 bone : {4u, 6u, 8u, 10u, 1u})
        EXPECT_EQ(MdlCombine::BONE_USED, m_remap[bone].BoneFlags) << bone;
    ASSERT_EQ(1u, cape->clothGroups.Count());
    ASSERT_EQ(2u, cape->clothGroups[0].Count());
    EXPECT_EQ(2u, cape->clothGroups[0][0]->transformCount);
    EXPECT_EQ(MdlCombine::GROUP_CLOTH, cape->clothGroups[0][0]->flags);
    EXPECT_EQ(3u, cape->groups.Count()) << "{4, 6}, {8} and {10}";
}

// The cloud's bone counts as used; one of transform 0 or below binds none.
TEST_F(MdlCombineGeomFixture, BoundCloudsMarkTheirBone) {
    ComboSet *    combo = Combo(0);
    ModelCloudRec bound = {}, root = {};
    bound.transformSlot = 6;
    root.transformSlot  = 0;
    ComboCloud a = {}, b = {};
    a.cloud      = &bound;
    b.cloud      = &root;
    combo->clouds.Add(a);
    combo->clouds.Add(b);
    Run();
    EXPECT_EQ(0u, m_dest->m_meshPartCount);
    EXPECT_EQ(MdlCombine::BONE_USED, m_remap[6].BoneFlags);
    EXPECT_EQ(MdlCombine::BONE_UNUSED, m_remap[0].BoneFlags);
}

// A vertex names its group by one byte: a combo set of 257 groups or more
// cannot be drawn, and the merge is refused with one Error.
TEST_F(MdlCombineGeomFixture, MoreThan256GroupsAreLoggedOnceAndRefused) {
    struct {
        u32  groups;
        int  logged;
        bool numbered;
    } cases[] = {{256, 0, true}, {257, 1, false}, {300, 1, false}};
    for (const auto & c : cases) {
        Reset();
        // Two combo sets of that many groups, one vertex each.
        for (u32 mtl = 0; mtl < 2; ++mtl) {
            std::vector<std::vector<u32>> groups;
            for (u32 i = 0; i < c.groups; ++i)
                groups.push_back({i});
            GeomPart & p = Part(groups);
            for (u32 i = 0; i < c.groups; ++i)
                Vertex(p, i, (float)i, 0, 0, 0, 0);
            Add(Combo(mtl), p);
        }
        CTestLogCapture log;
        EXPECT_EQ(c.numbered, Run(c.groups)) << c.groups;
        EXPECT_EQ(c.logged, log.Count(L"Too many groups for 'skel.mdl'")) << c.groups;
        if (!c.numbered)
            continue;
        ASSERT_EQ(2u, m_dest->m_meshPartCount);
        EXPECT_EQ(c.groups, m_dest->m_meshParts[1].geoset->groupCount);
        EXPECT_EQ(c.groups - 1, Out(1)[c.groups - 1].group);
    }
}

//============================================================================
// Part files the merge cannot place
//============================================================================
TEST_F(MdlCombineGeomFixture, PartFilesWithGeometryTheMergeCannotPlaceAreNamed) {
    struct Case {
        const char * what;
        void (*breakIt)(GeomPart & p, ModelClothRec & cloth, ModelCloudRec & cloud);
    } cases[] = {
        {"fine", [](GeomPart &, ModelClothRec &, ModelCloudRec &) {}},
        {"five transforms", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) {
             p.groupCounts = {5};
             p.transforms  = {1, 2, 3, 4, 5};
         }},
        {"counts short", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.transforms.push_back(2); }},
        {"bone out of range", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.transforms[0] = 16; }},
        {"vertex group", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.verts[1].group = 1; }},
        {"seams out of order", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) {
             p.seams = {{2, 1, 1}, {1, 1, 1}};
         }},
        {"seam twice", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.seams = {{1, 1, 1}, {1, 2, 2}}; }},
        {"seam beyond", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.seams = {{3, 1, 1}}; }},
        {"colour", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.geo.vertexFvf |= GR_FVF_DIFFUSE; }},
        {"no normal", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.geo.vertexFvf &= ~GR_FVF_NORMAL; }},
        {"index beyond", [](GeomPart & p, ModelClothRec &, ModelCloudRec &) { p.indices[2][0] = 3; }},
        {"cloth of five", [](GeomPart &, ModelClothRec & c, ModelCloudRec &) {
             static const u32 five[] = {5}, t[] = {1, 2, 3, 4, 5};
             c.groupTransformCounts  = five;
             c.valueCount            = 5;
             c.groupValues           = t;
         }},
        {"cloth bone record", [](GeomPart &, ModelClothRec & c, ModelCloudRec &) {
             static ModelClothCollider r = {0, 99, {}, {}, 0};
             c.colliderCount             = 1;
             c.colliders                 = &r;
         }},
        {"cloud bone", [](GeomPart &, ModelClothRec &, ModelCloudRec & c) { c.transformSlot = 16; }},
    };
    for (const Case & c : cases) {
        m_parts.clear();
        GeomPart & p = Part({{1}});
        for (int i = 0; i < 3; ++i)
            Vertex(p, 0, (float)i, 0, 0, 0, 0);
        static const u32 one[] = {1}, bone[] = {2};
        ModelClothRec    cloth = {};
        cloth.groupCount           = 1;
        cloth.groupTransformCounts = one;
        cloth.valueCount           = 1;
        cloth.groupValues          = bone;
        ModelCloudRec cloud        = {};
        cloud.transformSlot        = -1;
        p.indices[0] = p.indices[1] = p.indices[2] = {0, 1, 2};
        Add(Combo(0), p);
        c.breakIt(p, cloth, cloud);
        p.geo.groupTransformCounts = p.groupCounts.data();
        p.geo.transformIndexCount  = (u32)p.transforms.size();
        p.geo.transformIndices     = p.transforms.data();
        p.geo.indices[2]           = p.indices[2].data();

        const u32         seamCounts[] = {(u32)p.seams.size()};
        const ModelSeam * seams[]      = {p.seams.data()};
        ModelHeaderInfo   info         = {};
        info.geosetSeamCounts          = seamCounts;
        info.geosetSeams               = seams;
        CModelGeom file(L"part.mdl");
        file.m_meshPartCount = 1;
        file.m_meshParts     = &p.part;
        file.m_clothCount    = 1;
        file.m_cloths        = &cloth;
        file.m_cloudCount    = 1;
        file.m_clouds        = &cloud;
        MdlCombinePart part;
        part.name            = L"part.mdl";
        part.geom            = &file;
        part.info            = &info;
        const char * problem = MdlCombineGeomProblem(&part, 16);
        if (!strcmp(c.what, "fine"))
            EXPECT_EQ(nullptr, problem);
        else
            EXPECT_NE(nullptr, problem) << c.what;
        file.m_meshPartCount = 0;
        file.m_meshParts     = nullptr;
        file.m_clothCount    = 0;
        file.m_cloths        = nullptr;
        file.m_cloudCount    = 0;
        file.m_clouds        = nullptr;
    }
}


//============================================================================
// Part files written by the tests' writer, combined whole
//============================================================================
class MdlCombineGeomFiles : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        m_folder = TestScratchFolder(L"MdlCombineGeomFiles");
    }
    void TearDown () override {
        if (m_copy) {
            ModelSkelReleaseContents(m_copy);
            delete m_copy;
        }
        delete m_dest;
        for (CModelFile * file : m_loaded) {
            ModelFileTakeInstance(file);
            ModelFileReleaseInstance(file);
        }
        ModelShutdown();
        TestRemoveTree(m_folder);
        LeaveInteractive();
    }
    std::wstring Write (const std::wstring & name, const std::string & bytes) {
        const std::wstring path = m_folder + L"\\" + name;
        FILE *             out  = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return path;
    }
    // A part file of one geoset in position, group, normal, one texture set,
    // drawn with its own texture (no blit slot).
    std::wstring WritePart (const std::wstring & name, const std::u16string & texture,
                            const std::vector<GeomVtx> & vertices, const std::vector<std::vector<uint32_t>> & groups,
                            const std::vector<uint16_t> & indices, const std::vector<std::array<uint32_t, 3>> & seams) {
        ModelChunkWriter::Header h;
        h.option = 1;
        h.layered.resize(1);
        h.layered[0].shaders[0].slot = 0;
        ModelChunkWriter::Geoset g;
        g.modelFvf    = 0x17;
        g.vertexCount = (uint32_t)vertices.size();
        g.vertices.assign((const char *)vertices.data(), vertices.size() * sizeof(GeomVtx));
        g.groupTransforms.clear();
        g.transforms.clear();
        for (const auto & group : groups) {
            g.groupTransforms.push_back((uint32_t)group.size());
            g.transforms.insert(g.transforms.end(), group.begin(), group.end());
        }
        for (u32 level = 0; level < 3; ++level) {
            g.counts[level] = (uint32_t)indices.size();
            g.lists[level]  = level ? std::vector<uint16_t>() : indices;
        }
        g.seams = seams;
        h.geosets.push_back(g);
        return Write(name, ModelFileWriter::File({ModelChunkWriter::HeaderChunk(h),
                                                  ModelFileWriter::NameList(4005, {texture})}));
    }
    // A composited skeleton of ten bones, every one a child of the root.
    std::wstring WriteSkeleton (const std::wstring & name) {
        ModelChunkWriter::Skeleton s;
        s.sectionFlags = 0x1;
        s.bones.clear();
        for (uint32_t b = 0; b < 10; ++b) {
            ModelChunkWriter::Bone bone;
            bone.flags = b ? 1 : 0;
            s.bones.push_back(bone);
        }
        s.sequences[0].id = 10;
        return Write(name, ModelFileWriter::File({ModelChunkWriter::SkeletonChunk(s)}));
    }
    bool Combine (const std::wstring & skeleton, const std::vector<std::wstring> & parts) {
        CModelSkel * skel = nullptr;
        ModelFileLoad(skeleton.c_str(), nullptr, &skel);
        EXPECT_TRUE(skel && skel->m_valid);
        if (!skel)
            return false;
        m_loaded.push_back(skel);
        std::vector<CModelGeom *> files;
        for (const std::wstring & part : parts) {
            CModelGeom * geom = nullptr;
            ModelFileLoad(part.c_str(), &geom, nullptr);
            EXPECT_TRUE(geom && geom->m_valid);
            files.push_back(geom);
            m_loaded.push_back(geom);
        }
        m_copy = ModelSkelMakePrivate(skel);
        m_dest = new CModelGeom(L"combined");
        const HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
        std::vector<u32> flags(files.size());
        m_combined.assign(files.size(), 0);
        return MdlCombineFiles(m_dest, (u32)files.size(), files.data(), m_copy, blits, flags.data(),
                               m_combined.data());
    }
    const GeomVtx * Out (u32 part) const { return (const GeomVtx *)m_dest->m_meshParts[part].geoset->vertices; }
    std::vector<u32> At (u32 part, float x, float y, float z) const {
        std::vector<u32> found;
        for (u32 v = 0; v < m_dest->m_meshParts[part].geoset->vertexCount; ++v)
            if (Out(part)[v].pos[0] == x && Out(part)[v].pos[1] == y && Out(part)[v].pos[2] == z)
                found.push_back(v);
        return found;
    }
    // The new transforms of an output vertex's group.
    std::vector<u32> Transforms (u32 part, u32 vertex) const {
        const ModelMeshGeometry * g     = m_dest->m_meshParts[part].geoset;
        const u32                 group = Out(part)[vertex].group;
        std::vector<u32>          out;
        u32                       first = 0;
        for (u32 i = 0; i < group && i < g->groupCount; ++i)
            first += g->groupTransformCounts[i];
        for (u32 i = 0; group < g->groupCount && i < g->groupTransformCounts[group]; ++i)
            out.push_back(g->transformIndices[first + i]);
        return out;
    }

    std::wstring              m_folder;
    std::vector<CModelFile *> m_loaded;
    CModelSkel *              m_copy = nullptr;
    CModelGeom *              m_dest = nullptr;
    std::vector<u8>           m_combined;
};

// A torso and legs share a material and meet at seam (7, 9); gloves of
// another material meet them there too and carry a seam of their own whose
// bone nothing else uses.
TEST_F(MdlCombineGeomFiles, SeamsOfPartFilesWeldAndJoinTheirGroups) {
    const GeomVtx n = {{0, 0, 0}, 0, {0, 0, 1}, {0, 0}};
    auto          V = [&](float x, float y, float z, u32 group, float u, float v) {
        GeomVtx vtx = n;
        vtx.pos[0] = x, vtx.pos[1] = y, vtx.pos[2] = z, vtx.group = group, vtx.uv[0] = u, vtx.uv[1] = v;
        return vtx;
    };
    std::vector<GeomVtx> torso = {V(0, 0, 0, 0, 0, 0), V(1, 0, 0, 0, 0.5f, 0.5f), V(0, 1, 0, 0, 0, 1)};
    torso[1].normal[0] = 0.6f;
    torso[1].normal[2] = 0.8f;
    const std::wstring a = WritePart(L"torso.mdl", u"skin.tex", torso, {{3}}, {0, 1, 2}, {{1, 7, 9}});
    const std::wstring b = WritePart(L"legs.mdl", u"skin.tex",
                                     {V(5, 5, 5, 0, 0, 0), V(1.01f, 0, 0, 0, 0.501f, 0.5f),
                                      V(1.02f, 0, 0, 0, 0.9f, 0.5f), V(5, 6, 5, 0, 0, 0)},
                                     {{7, 3}}, {0, 1, 2, 0, 2, 3}, {{1, 7, 9}, {2, 7, 9}});
    const std::wstring c = WritePart(L"gloves.mdl", u"mail.tex",
                                     {V(9, 9, 9, 0, 0, 0), V(1.03f, 0, 0, 0, 0.5f, 0.5f), V(9, 8, 9, 0, 0, 0),
                                      V(4, 4, 4, 1, 0, 0)},
                                     {{3}, {5}}, {0, 1, 2, 1, 2, 3}, {{1, 7, 9}, {3, 20, 21}});
    ASSERT_TRUE(Combine(WriteSkeleton(L"body.skl"), {a, b, c}));
    EXPECT_EQ((std::vector<u8>{1, 1, 1}), m_combined);

    // Bones 3 and 7 (ordinary vertices) and 5 (its seam alone) are kept,
    // with the root: transforms 0, 1, 2 for bones 3, 5, 7.
    EXPECT_EQ(4u, m_copy->m_boneCount);
    ASSERT_EQ(2u, m_dest->m_meshPartCount);
    const ModelMeshPart & skin = m_dest->m_meshParts[0];
    const ModelMeshPart & mail = m_dest->m_meshParts[1];
    EXPECT_NE(skin.material, mail.material);

    // The skin holds the seam twice (two texture coordinates), both at the
    // torso's position and normal; the legs' first seam vertex welded.
    EXPECT_EQ(6u, skin.geoset->vertexCount);
    const std::vector<u32> seam = At(0, 1, 0, 0);
    ASSERT_EQ(2u, seam.size());
    std::set<float> us;
    for (u32 v : seam) {
        us.insert(Out(0)[v].uv[0]);
        EXPECT_EQ(0.6f, Out(0)[v].normal[0]);
        EXPECT_EQ((std::vector<u32>{0, 2}), Transforms(0, v)) << "groups {3} and {3, 7} end as {3, 7}";
    }
    EXPECT_EQ((std::set<float>{0.5f, 0.9f}), us);
    EXPECT_EQ((std::vector<u32>{0}), Transforms(0, At(0, 0, 0, 0)[0]));
    EXPECT_EQ((std::vector<u32>{0, 2}), Transforms(0, At(0, 5, 5, 5)[0]));

    // The gloves' set has the seam once, joined the same way, and keeps the
    // group of its unused seam bone.
    EXPECT_EQ(4u, mail.geoset->vertexCount);
    ASSERT_EQ(1u, At(1, 1, 0, 0).size());
    EXPECT_EQ((std::vector<u32>{0, 2}), Transforms(1, At(1, 1, 0, 0)[0]));
    ASSERT_EQ(1u, At(1, 4, 4, 4).size());
    EXPECT_EQ((std::vector<u32>{1}), Transforms(1, At(1, 4, 4, 4)[0]));
    // Every triangle still names the vertices it named.
    const u16 * gloves = mail.geoset->indices[0];
    ASSERT_EQ(6u, mail.indexCounts[0]);
    EXPECT_EQ(9.0f, Out(1)[gloves[0]].pos[0]);
    EXPECT_EQ(1.0f, Out(1)[gloves[1]].pos[0]);
    EXPECT_EQ(8.0f, Out(1)[gloves[2]].pos[1]);
    EXPECT_EQ(4.0f, Out(1)[gloves[5]].pos[0]);
    EXPECT_EQ(mail.geoset->indices[0], mail.geoset->indices[2]) << "equal levels share one list";
}

} // namespace
