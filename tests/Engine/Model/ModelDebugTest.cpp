// Model debug view tests: hull colours and faces, the overlays built with a model, skin-weight colours and texture modes.
#include "ModelFileWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include <memory>

namespace {

namespace Dcw = ModelFileWriter;

TEST(ModelDebugColours, HullFlagsPickTheirColour) {
    const struct {
        u32 flags;
        u32 argb;
    } cases[] = {
        { 0, 0xFF000000u },  { 1, 0x6000FF00u },  { 3, 0x6000FF00u },  { 2, 0x600000FFu }, { 6, 0x600000FFu },
        { 12, 0x60CF6060u }, { 13, 0x6000FF00u }, { 14, 0x600000FFu }, { 4, 0x60FFFF00u }, { 8, 0x6000FFFFu },
        { 0x10, 0x60000000u },
    };
    for (const auto & c : cases)
        EXPECT_EQ(ModelHullColour(c.flags), c.argb) << "flags " << c.flags;
}

TEST(ModelDebugColours, SkinWeightsOfOneToFourBones) {
    const struct {
        u32 bones;
        u32 argb;
    } cases[] = {
        { 1, 0xFFFFFFFFu }, { 2, 0xFFFF0000u }, { 3, 0xFF00FF00u }, { 4, 0xFF0000FFu },
        // Counts from the file outside 1 to 4 never shift by 32 or more.
        { 0, 0xFFFFFFFFu }, { 5, 0xFF0000FFu }, { 33, 0xFF0000FFu }, { 0xFFFFFFFFu, 0xFF0000FFu },
    };
    for (const auto & c : cases)
        EXPECT_EQ(ModelSkinWeightColour(c.bones), c.argb) << "bones " << c.bones;
}

TEST(ModelDebugHull, ClipKeepsWhatIsBehindThePlane) {
    const std::vector<Vec3> square = { { 0, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0 }, { 0, 2, 0 } };
    const struct {
        const char *      what;
        Plane             plane;
        std::vector<Vec3> result;
    } cases[] = {
        { "all behind", { 1, 0, 0, -5 }, square },
        { "all in front", { 1, 0, 0, 5 }, {} },
        { "touching from behind", { 1, 0, 0, -2 }, square },
        { "cut at x = 1", { 1, 0, 0, -1 }, { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 2, 0 }, { 0, 2, 0 } } },
    };
    for (const auto & c : cases) {
        TArray<Vec3> polygon;
        for (const Vec3 & v : square)
            polygon.Add(v);
        PolygonClipByPlane(&polygon, c.plane);
        ASSERT_EQ(polygon.Count(), c.result.size()) << c.what;
        for (u32 i = 0; i < polygon.Count(); ++i) {
            EXPECT_FLOAT_EQ(polygon[i].x, c.result[i].x) << c.what << " " << i;
            EXPECT_FLOAT_EQ(polygon[i].y, c.result[i].y) << c.what << " " << i;
        }
    }
}

// The hull's triangles, grouped by the plane of each.
static std::vector<std::vector<Vec3>> HullTriangles (HGrGeoset geoset) {
    const CGrGeosetData *          data = IGrGeosetFromHandle(geoset)->data;
    const Vec3 *                   v    = (const Vec3 *)data->vertices.Data();
    std::vector<std::vector<Vec3>> tris;
    for (u32 i = 0; i + 2 < data->indices.Count(); i += 3)
        tris.push_back({ v[data->indices[i]], v[data->indices[i + 1]], v[data->indices[i + 2]] });
    return tris;
}

class ModelDebugView : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_folder = TestScratchFolder(L"ModelDebugView");
    }
    void TearDown () override {
        ModelTestFile::Fixture::TearDown();
        TestRemoveTree(m_folder);
    }
    // A file whose collision data (on disk under the model's name) has these hulls.
    ModelTestFile::File & FileWithHulls (const wchar_t * name, const std::vector<Dcw::Hull> & hulls,
                                         u32 meshParts = 2) {
        const std::wstring path = m_folder + L"\\" + name;
        m_owned.emplace_back(new ModelTestFile::File(path.c_str(), 2, meshParts));
        m_owned.back()->extraChunks = { Dcw::HullChunk(hulls) };
        return *m_owned.back();
    }
    HModel CreateServed (ModelTestFile::File & file) {
        Serve(file);
        return Create(file.name.c_str());
    }
    static CGrModel * Overlay (HModel model) {
        HGrModel overlay = Obj(model)->m_grEffectModel;
        return overlay ? IGrModelFromHandle(overlay) : nullptr;
    }
    std::wstring                                      m_folder;
    std::vector<std::unique_ptr<ModelTestFile::File>> m_owned;
};

TEST_F(ModelDebugView, CubeHullHasSixFaces) {
    std::vector<Plane> planes;
    for (const std::vector<float> & p : Dcw::CubePlanes(10))
        planes.push_back(Plane { p[0], p[1], p[2], p[3] });
    HGrGeoset geoset = ModelBuildHullGeoset(planes.data(), (u32)planes.size());
    ASSERT_TRUE(geoset);
    std::vector<int> perFace(6);
    for (const std::vector<Vec3> & t : HullTriangles(geoset)) {
        // Every corner on the cube's surface, every triangle in one face.
        int face = -1;
        for (int f = 0; f < 6; ++f) {
            const Plane & p      = planes[f];
            bool          inFace = true;
            for (const Vec3 & v : t)
                inFace = inFace && fabsf(p.nx * v.x + p.ny * v.y + p.nz * v.z + p.d) < 1e-3f;
            face = inFace ? f : face;
        }
        ASSERT_GE(face, 0);
        for (const Vec3 & v : t) {
            EXPECT_LE(fabsf(v.x), 10.001f);
            EXPECT_LE(fabsf(v.y), 10.001f);
            EXPECT_LE(fabsf(v.z), 10.001f);
        }
        ++perFace[face];
    }
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(perFace[f], 2) << "face " << f;
    HandleClose(geoset);
    // A plane of other than unit length is the file's fault: the rest stays.
    planes[0] = Plane { 2, 0, 0, -10 };
    ModelTestFile::LogReader log;
    geoset = ModelBuildHullGeoset(planes.data(), (u32)planes.size());
    ASSERT_TRUE(geoset);
    EXPECT_EQ(HullTriangles(geoset).size(), 10u);
    EXPECT_EQ(log.Count(LOG_ERROR, "not a unit plane"), 1u);
    HandleClose(geoset);
}

TEST_F(ModelDebugView, HullOverlayColoursEachHull) {
    ModelTestFile::File & file = FileWithHulls(L"Hulls.mdl", { Dcw::Hull { 0, Dcw::CubePlanes(10) },
                                                                Dcw::Hull { 3, Dcw::CubePlanes(5) } });
    HModel model = CreateServed(file);
    ModelSetDebugOverlay(model, 1);
    CGrModel * overlay = Overlay(model);
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->m_submodel.Count(), 2u);
    // Kind 0 is flags 12: (207, 96, 96), not the yellow of bit 2.
    EXPECT_EQ(overlay->m_submodel[0].color, 0x60CF6060u);
    EXPECT_EQ(overlay->m_submodel[1].color, 0x60FFFF00u);
    EXPECT_TRUE(Obj(model)->m_stateFlags & MODEL_STATE_DIRTY);
    EXPECT_EQ(overlay->m_tag, 0xD0000000u);
    // Type 3 without path data or layers shows the hulls alone.
    ModelSetDebugOverlay(model, 3);
    overlay = Overlay(model);
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->m_submodel.Count(), 2u);
    EXPECT_EQ(overlay->m_submodel[0].color, 0x60CF6060u);
    ModelSetDebugOverlay(model, 0);
    EXPECT_EQ(Obj(model)->m_grEffectModel, nullptr);
}

TEST_F(ModelDebugView, LayersComeBeforeHulls) {
    const std::vector<Vec3> v   = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    const std::vector<u16>  idx = { 0, 1, 2 };
    const ModelCollisionLayer layers[2] = { { 3, v.data(), 3, idx.data() }, { 3, v.data(), 3, idx.data() } };
    ModelTestFile::File & file = FileWithHulls(L"Layers.mdl", { Dcw::Hull { 1, Dcw::CubePlanes(10) } });
    file.geom.m_collisionCount  = 2;
    file.geom.m_collisionLayers = layers;
    HModel model = CreateServed(file);
    ModelSetDebugOverlay(model, 2);
    CGrModel * overlay = Overlay(model);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->m_submodel.Count(), 2u);
    ModelSetDebugOverlay(model, 3);
    overlay = Overlay(model);
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->m_submodel.Count(), 3u);
    EXPECT_EQ(overlay->m_submodel[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(overlay->m_submodel[2].color, 0x6000FF00u);
}

TEST_F(ModelDebugView, MarkersBoundsAndTheMarkerWord) {
    const ModelMarkerRec markers[2] = { { 10, 20, 30, 0, 0 }, { -5, 0, 5, 0, 200 } };
    ModelTestFile::File & plain = FileWithHulls(L"Plain.mdl", {});
    ModelTestFile::File & marked = FileWithHulls(L"Marked.mdl", {});
    marked.skel.m_markerCount = 2;
    marked.skel.m_markers     = markers;
    marked.geom.m_markerWord  = 1;
    HModel bare  = CreateServed(plain);
    HModel model = CreateServed(marked);
    const struct {
        u32  type;
        u32  plainParts;   // 0: no overlay
        u32  markedParts;
    } cases[] = { { 7, 1, 1 }, { 8, 1, 1 }, { 9, 0, 1 }, { 10, 0, 4 }, { 11, 0, 0 }, { 1, 0, 0 } };
    for (const auto & c : cases) {
        ModelSetDebugOverlay(bare, c.type);
        ModelSetDebugOverlay(model, c.type);
        CGrModel * a = Overlay(bare);
        CGrModel * b = Overlay(model);
        EXPECT_EQ(a ? a->m_submodel.Count() : 0u, c.plainParts) << "type " << c.type;
        EXPECT_EQ(b ? b->m_submodel.Count() : 0u, c.markedParts) << "type " << c.type;
    }
}

TEST_F(ModelDebugView, TextureModeTwoColoursBySubmodelCount) {
    const struct {
        u32 meshParts;
        u32 argb;
    } cases[] = { { 3, 0xFF66FF66u }, { 1, 0xFFCCFFCCu }, { 7, 0xFF66FF00u }, { 12, 0xFFFF9900u } };
    for (const auto & c : cases) {
        wchar_t name[32];
        swprintf(name, 32, L"Modes%u.mdl", c.meshParts);
        ModelTestFile::File & file  = FileWithHulls(name, {}, c.meshParts);
        HModel                model = CreateServed(file);
        ASSERT_TRUE(Obj(model)->m_grModel);
        ModelSetTextureMode(model, 2);
        CGrModel * gr = Gr(Obj(model));
        ASSERT_EQ(gr->m_submodel.Count(), c.meshParts);
        for (u32 i = 0; i < c.meshParts; ++i)
            EXPECT_EQ(gr->m_submodel[i].color, c.argb) << c.meshParts << " submodels, " << i;
        EXPECT_TRUE(Obj(model)->m_stateFlags & MODEL_STATE_TINTED);
        EXPECT_EQ(Obj(model)->m_mtl.texMode, 2u);
    }
    EXPECT_EQ(ModelTextureModeApply(Obj(m_models.back()), 3), 0);
    EXPECT_EQ(ModelTextureModeApply(Obj(m_models.back()), 0), 1);
    EXPECT_EQ(Obj(m_models.back())->m_mtl.texMode, 0u);
}

} // namespace

namespace {

// A path point as the collision file stores it: width, flags, two other bytes, the point.
static std::vector<uint32_t> PathRecord (u8 width, u8 flags, float x, float y, float z) {
    uint32_t w[3];
    const float p[3] = { x, y, z };
    memcpy(w, p, sizeof(w));
    return { (uint32_t)width | ((uint32_t)flags << 8), w[0], w[1], w[2] };
}

static void RecordPathPiece (void * context, u32 kind, const ModelPathPoint & a, const ModelPathPoint & b) {
    auto * out = (std::vector<std::string> *)context;
    out->push_back((kind ? "segment " : "point ") + std::to_string((int)a.point.x) +
                   (kind ? "-" + std::to_string((int)b.point.x) : std::string()));
}

TEST(ModelDebugPath, WalkFindsPointsAndChainsAndSkipsBrokenOnes) {
    const u8 S = MODEL_FLAG_COLLISION_SINGLE, E = MODEL_FLAG_COLLISION_END;
    const struct {
        std::vector<std::pair<u8, int>> points;   // flags, x
        std::vector<std::string>        pieces;
        const char *                    logged;
    } cases[] = {
        { { { S, 1 } }, { "point 1" }, nullptr },
        { { { 0, 1 }, { E, 2 } }, { "segment 1-2" }, nullptr },
        { { { 0, 1 }, { 0, 2 }, { E, 3 }, { S, 4 } }, { "segment 1-2", "segment 2-3", "point 4" }, nullptr },
        { { { 0, 1 } }, {}, "runs past" },
        { { { 0, 1 }, { 0, 2 } }, { "segment 1-2" }, "runs past" },
        { { { E, 1 }, { 0, 2 }, { E, 3 } }, { "segment 2-3" }, "not begun" },
    };
    for (const auto & c : cases) {
        std::vector<ModelPathPoint> points;
        for (const auto & p : c.points)
            points.push_back(ModelPathPoint { 0, p.first, {}, Vec3 { (float)p.second, 0, 0 } });
        ModelTestFile::LogReader  log;
        std::vector<std::string> pieces;
        ModelWalkPath(points.data(), (u32)points.size(), RecordPathPiece, &pieces);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(log.Count(LOG_ERROR, c.logged ? c.logged : "path"), c.logged ? 1u : 0u);
    }
}

class ModelDebugPathView : public ModelDebugView {};

TEST_F(ModelDebugPathView, PathOverlaysTakeTheirPieces) {
    const u8 S = MODEL_FLAG_COLLISION_SINGLE, E = MODEL_FLAG_COLLISION_END;
    const std::wstring path = m_folder + L"\\Path.mdl";
    m_owned.emplace_back(new ModelTestFile::File(path.c_str()));
    m_owned.back()->extraChunks = { Dcw::HullChunk({ Dcw::Hull { 0, Dcw::CubePlanes(10) } }),
                                    Dcw::ListChunk(4004, 2, { PathRecord(0, 0, 0, 0, 0), PathRecord(0, E, 100, 0, 0),
                                                              PathRecord(3, 0, 0, 50, 0), PathRecord(3, E, 0, 80, 0),
                                                              PathRecord(0, S, 9, 9, 9) }) };
    HModel model = CreateServed(*m_owned.back());
    const struct {
        u32 type;
        u32 parts;
    } cases[] = { { 4, 3 }, { 2, 2 }, { 3, 3 } };
    for (const auto & c : cases) {
        ModelSetDebugOverlay(model, c.type);
        CGrModel * overlay = Overlay(model);
        ASSERT_TRUE(overlay) << c.type;
        EXPECT_EQ(overlay->m_submodel.Count(), c.parts) << c.type;
    }
    // The high wall of the wide chain reaches 100 above and below the path.
    const CGrGeosetData * walls = IGrGeosetFromHandle(Obj(model)->m_geom->m_pathWalls[0])->data;
    const Vec3 *          v     = (const Vec3 *)walls->vertices.Data();
    ASSERT_EQ(walls->vertexCount, 4u);
    EXPECT_EQ(v[0].z, -100.0f);
    EXPECT_EQ(v[2].z, 100.0f);
}

} // namespace

namespace {

// A vertex with every field a format may hold; packed by the test itself in
// bit order, the sizes written out by hand.
struct ViewVertex {
    Vec3 p;
    u32  group;
    Vec3 n, t, b;
};
// A vertex with only a position and a group.
static ViewVertex ViewAt (float x, float y, float z, u32 group = 0) {
    return ViewVertex { Vec3 { x, y, z }, group, Vec3 { 0, 0, 0 }, Vec3 { 0, 0, 0 }, Vec3 { 0, 0, 0 } };
}

// Mesh geometry the test owns, packed for one format.
struct ViewMesh {
    std::vector<u8>   bytes;
    std::vector<u16>  indices;
    std::vector<u32>  transformCounts, slots;
    ModelMeshGeometry g {};
    ViewMesh(u32 fvf, const std::vector<ViewVertex> & vs, std::vector<u16> idx, std::vector<u32> counts = {})
        : indices(std::move(idx)), transformCounts(std::move(counts)) {
        const float uv[2]   = { 0.25f, 0.75f };
        const u32   diffuse = 0x12345678u;
        auto put = [this] (const void * d, size_t n) { bytes.insert(bytes.end(), (const u8 *)d, (const u8 *)d + n); };
        for (const ViewVertex & v : vs) {
            put(&v.p, 12);
            if (fvf & 0x2)
                put(&v.group, 4);
            if (fvf & 0x4)
                put(&v.n, 12);
            if (fvf & 0x8)
                put(&diffuse, 4);
            if (fvf & 0x10)
                put(&v.t, 12);
            if (fvf & 0x20)
                put(&v.b, 12);
            for (u32 set = 0; set < 8; ++set)
                if (fvf & (0x100u << set))
                    put(uv, 8);
        }
        u32 total = 0;
        for (u32 c : transformCounts)
            total += c;
        for (u32 i = 0; i < total; ++i)
            slots.push_back(i);
        g = ModelMeshGeometry { (u32)vs.size(),
                                fvf,
                                bytes.data(),
                                { indices.data(), indices.data(), indices.data() },
                                (u32)transformCounts.size(),
                                transformCounts.empty() ? nullptr : transformCounts.data(),
                                (u32)slots.size(),
                                slots.empty() ? nullptr : slots.data() };
    }
};

class ModelDebugVertexView : public ModelDebugView {
protected:
    // A served file whose mesh parts are these geometries, each of all its
    // indices at every level.
    HModel CreateWith (const wchar_t * name, const std::vector<const ViewMesh *> & meshes, u32 clouds = 0) {
        m_owned.emplace_back(new ModelTestFile::File(name, 2, (u32)meshes.size()));
        ModelTestFile::File & file = *m_owned.back();
        for (size_t i = 0; i < meshes.size(); ++i) {
            const u32 count   = (u32)meshes[i]->indices.size();
            file.meshParts[i] = ModelMeshPart { &meshes[i]->g, (u16)i, 0, { count, count, count }, 0 };
        }
        for (u32 i = 0; i < clouds; ++i)
            file.AddCloud();
        return CreateServed(file);
    }
    static CIGrMaterial * Shared (u32 which) { return IGrMaterialFromHandle(ModelMtlShared(which)); }
    // The positions of a geoset's vertices and, when grouped, their groups.
    static std::vector<Vec3> Positions (const CGrGeosetData * d, std::vector<u32> * groups = nullptr) {
        std::vector<Vec3> out;
        for (u32 i = 0; i < d->vertexCount; ++i) {
            const u8 * v = d->vertices.Data() + i * d->vertexSize;
            Vec3       p;
            memcpy(&p, v, 12);
            out.push_back(p);
            if (groups && (d->vertexFvf & GR_FVF_GROUP)) {
                u32 g;
                memcpy(&g, v + 12, 4);
                groups->push_back(g);
            }
        }
        return out;
    }
    std::vector<std::unique_ptr<ViewMesh>> m_meshes;
};

static bool ViewNear (const Vec3 & a, const Vec3 & b) {
    return fabsf(a.x - b.x) < 1e-4f && fabsf(a.y - b.y) < 1e-4f && fabsf(a.z - b.z) < 1e-4f;
}

TEST_F(ModelDebugVertexView, NormalsAreSegmentsFourUnitsAlongEachVector) {
    const std::vector<ViewVertex> vs = {
        { { 1, 2, 3 }, 0, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { -4, 5, 6 }, 0, { 0.6f, 0.8f, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },
        { { 7, -8, 9 }, 1, { 0, -1, 0 }, { 0.6f, 0, 0.8f }, { -1, 0, 0 } },
    };
    const Vec3 down = { 0, 0, -1 };
    enum {
        N = 1,
        T = 2,
        B = 4,
        D = 8
    }; // the vectors expected, D straight down
    const struct {
        u32 fvf;
        u32 vectors;
    } cases[] = {
        { GR_FVF_POSITION, D },
        { GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, N },
        { GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TANGENT | GR_FVF_BITANGENT |
              GR_FVF_TEXCOORD0,
          N | T | B },
        { GR_FVF_POSITION | GR_FVF_TANGENT, D | T },
        { GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_BITANGENT | GR_FVF_TEXCOORDS(2), D | B },
    };
    for (const auto & c : cases) {
        const bool grouped = (c.fvf & GR_FVF_GROUP) != 0;
        m_meshes.emplace_back(
            new ViewMesh(c.fvf, vs, { 0, 1, 2 }, grouped ? std::vector<u32> { 1, 1 } : std::vector<u32> {}));
        wchar_t name[32];
        swprintf(name, 32, L"Normals%x.mdl", c.fvf);
        HModel model = CreateWith(name, { m_meshes.back().get() });
        ModelSetDebugOverlay(model, 5);
        CGrModel * overlay = Overlay(model);
        ASSERT_TRUE(overlay) << std::hex << c.fvf;
        ASSERT_EQ(overlay->m_submodel.Count(), 1u);
        EXPECT_EQ(overlay->m_submodel[0].material, Shared(MODEL_MTL_WHITE_40));
        const CGrGeosetData *   d = overlay->m_submodel[0].geoset->data;
        std::vector<u32>        groups;
        const std::vector<Vec3> at = Positions(d, &groups);
        // Every vertex's segment for every vector, each drawn once.
        std::vector<std::pair<Vec3, Vec3>> wanted;
        std::vector<u32>                   wantedGroup;
        for (const ViewVertex & v : vs) {
            const Vec3 * dirs[4] = { &v.n, &v.t, &v.b, &down };
            for (u32 k = 0; k < 4; ++k)
                if (c.vectors & (1u << k)) {
                    const Vec3 & e = *dirs[k];
                    wanted.push_back({ v.p, Vec3 { v.p.x + 4 * e.x, v.p.y + 4 * e.y, v.p.z + 4 * e.z } });
                    wantedGroup.push_back(v.group);
                }
        }
        ASSERT_EQ(d->indices.Count(), 3 * wanted.size()) << std::hex << c.fvf;
        std::vector<bool> seen(wanted.size());
        for (u32 i = 0; i + 2 < d->indices.Count(); i += 3) {
            const u16 a = d->indices[i], b = d->indices[i + 1];
            EXPECT_EQ(d->indices[i + 2], b) << "a degenerate triangle";
            bool found = false;
            for (size_t w = 0; w < wanted.size() && !found; ++w)
                if (!seen[w] && ViewNear(at[a], wanted[w].first) && ViewNear(at[b], wanted[w].second)) {
                    seen[w] = found = true;
                    // The segment follows its vertex's bones.
                    if (grouped) {
                        EXPECT_EQ(groups[a], wantedGroup[w]);
                        EXPECT_EQ(groups[b], wantedGroup[w]);
                    }
                }
            EXPECT_TRUE(found) << std::hex << c.fvf << std::dec << " segment " << i / 3;
        }
        EXPECT_EQ(grouped ? 2u : 1u, d->groupCount) << std::hex << c.fvf;
    }
}

TEST_F(ModelDebugVertexView, PartWithoutNormalsViewDrawsItself) {
    // Two vertices a segment: this many cannot be indexed by one geoset.
    std::vector<ViewVertex> many;
    for (u32 i = 0; i < 40000; ++i)
        many.push_back(ViewAt((float)i, 0, 0));
    m_meshes.emplace_back(new ViewMesh(GR_FVF_POSITION, many, { 0, 1, 2 }));
    const ViewMesh * big = m_meshes.back().get();
    m_meshes.emplace_back(
        new ViewMesh(GR_FVF_POSITION, { ViewAt(0, 0, 0), ViewAt(1, 0, 0), ViewAt(0, 1, 0) }, { 0, 1, 2 }));
    ModelTestFile::LogReader log;
    HModel                   model = CreateWith(L"Big.mdl", { big, m_meshes.back().get() }, 1);
    ModelSetDebugOverlay(model, 5);
    CGrModel * overlay = Overlay(model);
    CGrModel * own     = Gr(Obj(model));
    ASSERT_TRUE(overlay);
    ASSERT_EQ(own->m_submodel.Count(), 3u);
    ASSERT_EQ(overlay->m_submodel.Count(), 3u);
    // Its own geometry and material, then the small part's normals, then the cloud.
    EXPECT_EQ(overlay->m_submodel[0].geoset, own->m_submodel[0].geoset);
    EXPECT_EQ(overlay->m_submodel[0].material, own->m_submodel[0].material);
    EXPECT_NE(overlay->m_submodel[1].geoset, own->m_submodel[1].geoset);
    EXPECT_EQ(overlay->m_submodel[1].material, Shared(MODEL_MTL_WHITE_40));
    EXPECT_TRUE(own->m_submodel[2].dynamic);
    EXPECT_EQ(overlay->m_submodel[2].dynamic, own->m_submodel[2].dynamic);
    EXPECT_EQ(overlay->m_submodel[2].material, own->m_submodel[2].material);
    EXPECT_EQ(log.Count(LOG_ERROR, "too many vertices"), 1u);
}

TEST_F(ModelDebugVertexView, SkinWeightsOfOneToFourBonesAreWhiteRedGreenBlue) {
    // One vertex in each group of 1 to 4 transforms; the last names a group
    // past the table and counts as the last one.
    const std::vector<ViewVertex> vs = { ViewAt(0, 0, 0, 0), ViewAt(1, 0, 0, 1), ViewAt(0, 1, 0, 2), ViewAt(1, 1, 0, 3),
                                         ViewAt(2, 1, 0, 9) };
    m_meshes.emplace_back(
        new ViewMesh(GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_TEXCOORD0, vs, { 0, 1, 2, 1, 3, 4 }, { 1, 2, 3, 4 }));
    const ViewMesh * skinned = m_meshes.back().get();
    m_meshes.emplace_back(
        new ViewMesh(GR_FVF_POSITION, { ViewAt(0, 0, 0), ViewAt(1, 0, 0), ViewAt(0, 1, 0) }, { 0, 1, 2 }));
    HModel model = CreateWith(L"Skin.mdl", { skinned, m_meshes.back().get() });
    ModelSetDebugOverlay(model, 6);
    CGrModel * overlay = Overlay(model);
    CGrModel * own     = Gr(Obj(model));
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->m_submodel.Count(), 2u);
    EXPECT_EQ(overlay->m_submodel[0].material, Shared(MODEL_MTL_FALLBACK));
    const CGrGeosetData * d = overlay->m_submodel[0].geoset->data;
    ASSERT_EQ(d->vertexFvf, (u32)(GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0));
    ASSERT_EQ(d->vertexCount, vs.size());
    EXPECT_EQ(d->indices.Count(), 6u);
    const u32 colours[5] = { 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu };
    for (u32 i = 0; i < vs.size(); ++i) {
        // Position 12 bytes, group 4, colour 4, then the texture coordinates.
        const u8 * v = d->vertices.Data() + i * d->vertexSize;
        Vec3       p;
        u32        group, colour;
        float      uv[2];
        memcpy(&p, v, 12);
        memcpy(&group, v + 12, 4);
        memcpy(&colour, v + 16, 4);
        memcpy(uv, v + 20, 8);
        EXPECT_TRUE(ViewNear(p, vs[i].p)) << i;
        EXPECT_EQ(group, vs[i].group) << i;
        EXPECT_EQ(colour, colours[i]) << i;
        EXPECT_EQ(uv[1], 0.75f) << i;
    }
    // The part without groups draws its own geometry with its own material.
    EXPECT_EQ(overlay->m_submodel[1].geoset, own->m_submodel[1].geoset);
    EXPECT_EQ(overlay->m_submodel[1].material, own->m_submodel[1].material);
}

TEST_F(ModelDebugVertexView, VertexViewsTakeTheBonesAndAreSharedByTheFile) {
    m_meshes.emplace_back(new ViewMesh(GR_FVF_POSITION | GR_FVF_GROUP,
                                       { ViewAt(0, 0, 0, 0), ViewAt(1, 0, 0, 0), ViewAt(0, 1, 0, 1) }, { 0, 1, 2 },
                                       { 1, 1 }));
    const ViewMesh * mesh  = m_meshes.back().get();
    HModel           model = CreateWith(L"Posed.mdl", { mesh });
    HModel           other = Create(L"Posed.mdl");
    m_owned.emplace_back(new ModelTestFile::File(L"Flat.mdl"));
    m_owned.back()->seqs.clear();
    HModel placeholder = CreateServed(*m_owned.back());
    const struct {
        u32  type;
        bool posed; // the overlay holds the model's parts and takes its bones
    } cases[] = { { 5, true }, { 6, true }, { 7, false }, { 0, false } };
    for (const auto & c : cases) {
        ModelSetDebugOverlay(model, c.type);
        ModelSetDebugOverlay(placeholder, c.type);
        EXPECT_EQ((Obj(model)->m_stateFlags & MODEL_STATE_EFFECT_MODEL) != 0, c.posed) << c.type;
        // A placeholder has no parts of its own to show.
        if (c.type == 5 || c.type == 6) {
            EXPECT_FALSE(Obj(placeholder)->m_grEffectModel) << c.type;
            EXPECT_FALSE(Obj(placeholder)->m_stateFlags & MODEL_STATE_EFFECT_MODEL) << c.type;
        }
        if (!c.posed)
            continue;
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 50, -20, 7 });
        ModelPose(Obj(model), 0);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        CGrModel * overlay = Overlay(model);
        ASSERT_TRUE(overlay);
        for (u32 slot = 0; slot < 2; ++slot) {
            const GrMatrix * mine = IGrModelGetWorldMatrix(overlay, slot);
            const GrMatrix * its  = IGrModelGetWorldMatrix(Gr(Obj(model)), slot);
            EXPECT_EQ(mine->m[0][3], 50.0f) << c.type << " slot " << slot;
            for (u32 r = 0; r < 3; ++r)
                for (u32 k = 0; k < 4; ++k)
                    EXPECT_EQ(mine->m[r][k], its->m[r][k]) << c.type << " slot " << slot;
        }
        // A second model of the file shows the same cached view.
        ModelSetDebugOverlay(other, c.type);
        ASSERT_TRUE(Overlay(other));
        EXPECT_EQ(Overlay(other)->m_submodel[0].geoset, overlay->m_submodel[0].geoset) << c.type;
    }
}

TEST_F(ModelDebugVertexView, VertexViewsGoWithTheirFile) {
    m_meshes.emplace_back(new ViewMesh(GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL,
                                       { ViewAt(0, 0, 0, 0), ViewAt(1, 0, 0, 0), ViewAt(0, 1, 0, 1) }, { 0, 1, 2 },
                                       { 1, 1 }));
    unsigned before, chunks;
    HandleGetCounts(&before, &chunks);
    HModel model = CreateWith(L"Gone.mdl", { m_meshes.back().get() });
    ModelSetDebugOverlay(model, 5);
    ModelSetDebugOverlay(model, 6);
    ASSERT_TRUE(Overlay(model));
    HandleClose(model);
    Forget(model);
    ModelShutdown();
    unsigned after;
    HandleGetCounts(&after, &chunks);
    EXPECT_EQ(after, before);
}

} // namespace
