// Model debug view tests: hull colours and faces, the overlays built with a model, skin-weight colours and texture modes.
#include "ModelCollisionWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include <memory>

namespace {

namespace Dcw = ModelCollisionWriter;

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
        const std::wstring path  = m_folder + L"\\" + name;
        const std::string  bytes = Dcw::File({ Dcw::HullChunk(hulls) });
        FILE *             out   = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        m_owned.emplace_back(new ModelTestFile::File(path.c_str(), 2, meshParts));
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
    const std::string bytes = Dcw::File({ Dcw::HullChunk({ Dcw::Hull { 0, Dcw::CubePlanes(10) } }),
                                          Dcw::ListChunk(4004, 2, { PathRecord(0, 0, 0, 0, 0), PathRecord(0, E, 100, 0, 0),
                                                                    PathRecord(3, 0, 0, 50, 0), PathRecord(3, E, 0, 80, 0),
                                                                    PathRecord(0, S, 9, 9, 9) }) });
    const std::wstring path = m_folder + L"\\Path.mdl";
    FILE * out = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(out);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    m_owned.emplace_back(new ModelTestFile::File(path.c_str()));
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
