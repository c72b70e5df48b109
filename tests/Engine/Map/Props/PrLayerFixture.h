// PrLayerFixture: a props layer over a 30,720-unit map whose prop models are written into a scratch archive, drawn on the recording back-end.
#pragma once

#include "Engine/Map/MapInt.h"
#include "Engine/Map/Props/PrLayerInt.h"
#include "../../Model/ModelChunkWriter.h"
#include "../../Model/ModelFileWriter.h"
#include "../../Model/ModelTestFile.h"
#include "TestUtil.h"

#include "Base/Rtl/Time.h"

#include <string>
#include <vector>

namespace PrLayerFixture {

namespace Mw = ModelFileWriter;
namespace Cw = ModelChunkWriter;

// What a written prop model holds.
struct ModelDesc {
    float    radius     = 36;     // bounds corner 0: radius, top and bottom height
    float    top        = 72;
    float    bottom     = 0;
    uint32_t classFlags = 0;      // the file flags
    float    half       = 100;    // the box around the model's origin, half its side
    bool     slot2      = false;  // a material layer on blit slot 2
    float    layerZ     = NAN;    // a collision layer: a flat square at this z
};

// A closed box (so a ray meets it from every side however the model is
// turned), one sequence of id 0 lasting a second.
// An archived model names its textures by archive path.
inline std::string PropModel (const ModelDesc & d, const std::u16string & texture) {
    Cw::Header h;
    h.classFlags = d.classFlags;
    h.layered.push_back(Cw::LayeredMtl());
    if (d.slot2) {
        h.option                        = 1;
        h.layered[0].shaders[0].slot    = 3;
    }
    Cw::Geoset g;
    const float s = d.half;
    Mw::Bytes   v;
    for (int i = 0; i < 8; ++i) {
        v.Float(i & 1 ? s : -s);
        v.Float(i & 2 ? s : -s);
        v.Float(i & 4 ? s : -s);
    }
    g.vertexCount = 8;
    g.vertices    = v.data;
    static const uint16_t box[36] = { 0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                      2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3 };
    // Both faces of every side: a ray meets the box whichever way it is wound.
    g.lists[0].assign(box, box + 36);
    for (int i = 0; i < 36; i += 3)
        g.lists[0].insert(g.lists[0].end(), { box[i], box[i + 2], box[i + 1] });
    g.counts[0] = g.counts[1] = g.counts[2] = 72;
    h.geosets.push_back(g);
    if (d.layerZ == d.layerZ) {
        Cw::Collision c;
        c.indices   = { 0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2 };   // both faces
        c.positions = { -s, -s, d.layerZ, s, -s, d.layerZ, s, s, d.layerZ, -s, s, d.layerZ };
        h.collisions.push_back(c);
    }
    Cw::Skeleton k;
    k.cylinders = { Cw::Cylinder { 0, d.radius, d.top, d.bottom } };
    return Mw::File({ Cw::HeaderChunk(h), Cw::SkeletonChunk(k), Mw::NameList(4005, { texture }) });
}

// A prop record at (x, y, z), upright, facing +y.
inline PrRecord Record (float x, float y, float z = 0, u32 flags = 0, float scale = 1, float radius = 0) {
    PrRecord r {};
    r.position = Vec3 { x, y, z };
    r.vecA     = Vec3 { 0, 0, -1 };
    r.vecB     = Vec3 { 0, 1, 0 };
    r.scale    = scale;
    r.radius   = radius;
    r.flags    = flags;
    return r;
}

// An interactive context with its own clock, the null device, the model
// clock held still and the models' archive in a scratch folder; at the end
// every model and file object must be gone.
class Fixture : public GrTestContext::Fixture {
protected:
    static constexpr float kMapSize = 30720;   // 20 x 20 partition cells of 1536
    static constexpr float kCell    = 1536;

    void SetUp () override {
        // The default archive changes outside any property context.
        m_folder       = TestScratchFolder(L"PrLayer");
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
        EnterInteractive();
        // The map's modules bring the event context, which makes time
        // queries read the context's clock: give it one.
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        ModelTestFile::FakeMs() = 5000;
        ModelSetClockForTest(ModelTestFile::ReadFakeMs);
        ModelSetStartFlag(1);
        ModelSetView(0, 0, 0, 0, 1, 0);
        // Textures load at once, so a model is shown on its first draw.
        ModelTexNestSyncLoad(1);
        PrSetDistanceFactor(1);
        SeeNothing();
    }
    void TearDown () override {
        if (m_props)
            PrDestroy(m_props);
        m_props = nullptr;
        SeeNothing();
        EXPECT_EQ(ModelGetLiveCountForTest(), 0u);
        ModelTexNestSyncLoad(0);
        ModelShutdown();
        EXPECT_EQ(ModelGetUnusedCountForTest(), 0u);
        ModelSetClockForTest(nullptr);
        ModelSetStartFlag(0);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        LeaveInteractive();
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }

    // The model's archive path (its expanded stream written directly).
    std::wstring Model (FileId id, const ModelDesc & desc = ModelDesc()) {
        HFile file = FileOpenArchive(nullptr, id, 2, FILE_OPEN_WRITE, nullptr);
        EXPECT_TRUE(file);
        wchar_t texture[3];
        EXPECT_TRUE(MakeArchiveFilePath(0x901, texture));
        const std::string bytes = PropModel(desc, std::u16string { (char16_t)texture[0], (char16_t)texture[1] });
        if (file) {
            EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
            HandleClose(file);
        }
        wchar_t path[3];
        EXPECT_TRUE(MakeArchiveFilePath(id, path));
        return std::wstring(path, 2);
    }

    PrProps * Layer (float size = kMapSize) {
        const MapParams params = { 0, 0, size, size, 0, {} };
        m_props                = PrCreate(params);
        return m_props;
    }
    IProps::Prop * Add (const std::wstring & model, const PrRecord & record) {
        return PrPropCreate(m_props, m_props->propArray.Count(), record, model.c_str());
    }

    // The visibility grids of both kinds: cells are partition cells
    // {column, row}, row 0 at the map's north edge.
    static void SeeNothing () {
        std::vector<u32> none(MAP_CY * MAP_CX_DWORDS, 0);
        for (unsigned kind = 0; kind < MAP_VIS_KINDS; ++kind)
            MapVisSetLevel0ForTest(kind, none.data());
    }
    static void SeeAll (unsigned kind) {
        std::vector<u32> all(MAP_CY * MAP_CX_DWORDS, 0xFFFFFFFFu);
        MapVisSetLevel0ForTest(kind, all.data());
    }
    static void SeeCells (unsigned kind, const std::vector<std::pair<u32, u32>> & cells) {
        MapVisState state;
        MapVisGetState(&state);
        std::vector<u32> words(MAP_CY * MAP_CX_DWORDS, 0);
        for (const auto & c : cells) {
            // A level-0 block is two tiles; a cell sixteen.
            const i32 col = ((i32)c.first * 16 - state.origin[0]) / 2;
            const i32 row = ((i32)c.second * 16 - state.origin[1]) / 2;
            ASSERT_TRUE(col >= 0 && col < MAP_CX && row >= 0 && row < MAP_CY);
            words[row * MAP_CX_DWORDS + col / 32] |= 1u << (col % 32);
        }
        MapVisSetLevel0ForTest(kind, words.data());
    }
    // The middle of a partition cell.
    static Vec3 CellMiddle (u32 col, u32 row, float z = 0) {
        return Vec3 { (col + 0.5f) * kCell, kMapSize - (row + 0.5f) * kCell, z };
    }

    static bool Listed (const TArray<IProps::Prop *> & list, const IProps::Prop * prop) {
        unsigned n = 0;
        for (const IProps::Prop * p : list)
            n += p == prop;
        EXPECT_LE(n, 1u) << "listed twice";
        return n != 0;
    }

    // Update and draw pass of one frame, the models' detail seen from the camera.
    void Frame (const Vec3 & camera, const Vec3 & target, float seconds, u32 frame) {
        ModelSetView(camera.x, camera.y, camera.z, target.x - camera.x, target.y - camera.y, target.z - camera.z);
        PrUpdate(m_props, camera, target, 100000);
        m_drawn.Clear();
        PrCollect(m_props, 0, seconds, frame, &m_drawn, nullptr);
    }

    GrTestBackend::Backend m_backend;   // the null device draws into its record
    CTestLogCapture  m_log;
    std::wstring     m_folder;
    HArchive         m_archive = nullptr;
    HGrDevice        m_device  = nullptr;
    PrProps *        m_props   = nullptr;
    TArray<HGrModel> m_drawn;
};

} // namespace PrLayerFixture
