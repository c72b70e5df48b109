// TrnTexDx9Test: a textured and lit terrain of 3 x 3 chunks drawn on the real Direct3D 9 device, its pixels against the shading worked out from the tile colours, the light and the light maps, and in the debug display against the chunks' triangle edges.
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx9/Dx9TestDevice.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnTexMat.h"
#include "Engine/Map/Terrain/TrnUpdate.h"
#include "TestUtil.h"
#include "TrnPayloadWriter.h"
#include "TrnTileWriter.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace TrnTexDx9TestNs {

const u32 WIDTH = 640, HEIGHT = 480;
const u32 CLEAR = 0xFFFF00FF;      // a colour the ground never takes

const unsigned CHUNKS = 3, CELLS = 32 * CHUNKS;
const float    SIDE   = 3072.0f * CHUNKS;

// The two tiles' colours, RGB 5:6:5: the west half of the map (vertex
// columns below 48) is tile 0, the east half tile 1. Red 6 widens to 49, a
// value that rounding by 31/255 does not give back: it must still come
// through every mip level and the distant chunks' textures unchanged.
const u16      TILE_COLOURS[2] = { 6 << 11 | 40 << 5 | 8, 0x051F };
const unsigned TILE_SPLIT      = 48;
// Vertex rows from here south are in half light.
const unsigned DARK_ROWS = 56;

// The light: colours blue, green, red.
const u8    AMBIENT_BGR[3] = { 200, 180, 160 };
const float AMBIENT        = 0.4f;
const u8    DIFFUSE_BGR[3] = { 255, 240, 230 };
const float DIFFUSE        = 0.6f;
const Vec3  LIGHT_DIR      = { 0.6f, 0.0f, 0.8f };

// Channel c (0 red, 1 green, 2 blue) of an RGB 5:6:5 colour as the device
// widens it, in 0..1.
double Chan565 (u16 c, int ch) {
    const unsigned v[3] = { (unsigned)c >> 11, ((unsigned)c >> 5) & 63, (unsigned)c & 31 };
    const unsigned wide = ch == 1 ? (v[1] << 2 | v[1] >> 4) : (v[ch] << 3 | v[ch] >> 2);
    return wide / 255.0;
}

double Chan (u32 argb, int ch) {
    return ((argb >> (16 - 8 * ch)) & 0xFF) / 255.0;
}

double Sat (double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Black: every channel at most 3 (of 255).
bool IsBlack (u32 argb) {
    return ((argb >> 16) & 0xFF) <= 3 && ((argb >> 8) & 0xFF) <= 3 && (argb & 0xFF) <= 3;
}

// A triangle edge on the frame, in pixel units.
struct Edge {
    float a[2], b[2];
};

float EdgeDistance (const Edge & e, float x, float y) {
    const float dx = e.b[0] - e.a[0], dy = e.b[1] - e.a[1], len2 = dx * dx + dy * dy;
    float       t  = len2 > 0 ? ((x - e.a[0]) * dx + (y - e.a[1]) * dy) / len2 : 0;
    t              = t < 0 ? 0 : t > 1 ? 1 : t;
    return hypotf(e.a[0] + t * dx - x, e.a[1] + t * dy - y);
}

// The frame's pixels whose centres lie within a pixel of some edge. Direct3D 9 puts the centre of pixel
// (x, y) on the whole coordinates (x, y) of the frame.
std::vector<bool> NearEdges (const std::vector<Edge> & edges) {
    std::vector<bool> mask(WIDTH * HEIGHT, false);
    for (const Edge & e : edges) {
        const int x0 = (int)floorf(fminf(e.a[0], e.b[0])) - 1, x1 = (int)ceilf(fmaxf(e.a[0], e.b[0])) + 1;
        const int y0 = (int)floorf(fminf(e.a[1], e.b[1])) - 1, y1 = (int)ceilf(fmaxf(e.a[1], e.b[1])) + 1;
        for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < (int)HEIGHT; ++y)
            for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < (int)WIDTH; ++x)
                if (EdgeDistance(e, (float)x, (float)y) <= 1.0f)
                    mask[y * WIDTH + x] = true;
    }
    return mask;
}

class TrnTexDx9Test : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        TimeContextSet(TIME_EPOCH_2001, 1);
        m_device = Dx9TestCoreDevice(WIDTH, HEIGHT);
        if (!m_device)
            GTEST_SKIP() << "no Direct3D 9 device";
        ASSERT_TRUE(GrDeviceValidate(m_device));
        MapVisMarkAllVisible();

        // Two plain tile files of one colour each.
        m_root = TestScratchFolder(L"TrnTexDx9Scratch");
        std::wstring deps;
        for (unsigned t = 0; t < 2; ++t) {
            const std::wstring path = m_root + L"\\tile" + std::to_wstring(t) + L".dds";
            const std::string  file =
                TrnWPlainTile([t](unsigned, unsigned) { return TrnWUniform(TILE_COLOURS[t], true); });
            HFile out = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
            ASSERT_TRUE(out);
            EXPECT_TRUE(FileWrite(out, file.data(), (unsigned)file.size()));
            HandleClose(out);
            deps += path;
            deps.push_back(L'\0');
        }
        deps.push_back(L'\0');

        TrnWTerrain t;
        t.chunksX   = CHUNKS;
        t.chunksY   = CHUNKS;
        t.tileTypes = { 1, 2 };
        t.tileIds   = { 9, 10 };
        t.tileIndices.assign(t.Cells(), 0);
        for (unsigned y = 0; y < CELLS; ++y)
            for (unsigned x = TILE_SPLIT; x < CELLS; ++x)
                t.tileIndices[((y / 32) * CHUNKS + x / 32) * 1024 + (y % 32) * 32 + x % 32] = 1;
        // Flat ground's full light (251), the south rows half as bright.
        t.intensity.assign(t.Cells(), 251);
        for (unsigned y = DARK_ROWS; y < CELLS; ++y)
            for (unsigned x = 0; x < CELLS; ++x)
                t.intensity[((y / 32) * CHUNKS + x / 32) * 1024 + (y % 32) * 32 + x % 32] = 128;
        const std::string bytes  = t.Bloated();
        MapParams         params = {};
        params.x1                = SIDE;
        params.y1                = SIDE;
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        m_terrain = Terrain(params, 0, (unsigned)bytes.size(), bytes.data(), deps.c_str(), &progress);
        ASSERT_TRUE(m_terrain);
        ASSERT_EQ(2u, m_terrain->texturing.tileSet.records.Count());
        TrnTexSetLight(m_terrain, DIFFUSE_BGR, DIFFUSE, AMBIENT_BGR, AMBIENT, LIGHT_DIR);
    }
    void TearDown () override {
        if (m_terrain)
            TrnDestroy(m_terrain);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrWindowSetHiddenForTest(false);
        if (!m_root.empty())
            TestRemoveTree(m_root);
        Fixture::TearDown();
    }

    // The chunks follow a camera over the north-west chunk, so that it is
    // drawn from the atlas and the others from their composed textures.
    void Build () {
        const Vec3 camera = { 1000.0f, SIDE - 1000.0f, -2000.0f };
        TrnUpdate(m_terrain, camera, camera, 1);
        while (m_terrain->taskMgr.total)
            TrnUpdateProcess(m_terrain, 5000000);
        TrnUpdate(m_terrain, camera, camera, 1);
    }

    // The whole map from straight above; the frame read back.
    std::vector<u32> Draw () {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, (float)WIDTH / HEIGHT,
                               GR_PERSPECTIVE_HORIZONTAL);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3{ SIDE / 2, SIDE / 2, -12000.0f }, Vec3{ SIDE / 2, SIDE / 2, 0 },
                          Vec3{ 0, 1, 0 });
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        TArray<HandleRec *> models;
        TrnGetRenderModels(m_terrain, 0, &models);
        EXPECT_EQ(CHUNKS * CHUNKS, models.Count());
        for (HandleRec * model : models)
            GrModelSetCurrentTransforms(model);
        // The fog starts far beyond the ground: none of it colours the probes.
        const u32 fog = 0xFF00FF00;
        GrDeviceSetFog(nullptr, &fog, 100000.0f, 200000.0f);
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &CLEAR);
        GrDeviceRenderModels(nullptr, models.Count(), models.Data(), 0);
        EXPECT_TRUE(GrDeviceFlush(nullptr));
        std::vector<u32> frame(WIDTH * HEIGHT);
        const Coord2u    dims{ WIDTH, HEIGHT };
        GrDeviceReadPixels(nullptr, 0 /* ARGB 8888 */, &dims, frame.data());
        GrDeviceEndFrame(nullptr);
        return frame;
    }

    // The pixel of the ground at vertex coordinates (cx, cy), by the core's projection.
    static unsigned PixelIndex (float cx, float cy) {
        float at[2];
        ScreenPoint(Vec3{ 96.0f * cx, SIDE - 96.0f * cy, 0 }, at);
        int x = (int)at[0], y = (int)at[1];
        EXPECT_TRUE(x >= 0 && x < (int)WIDTH && y >= 0 && y < (int)HEIGHT) << cx << ", " << cy;
        x = x < 0 ? 0 : x >= (int)WIDTH ? WIDTH - 1 : x;
        y = y < 0 ? 0 : y >= (int)HEIGHT ? HEIGHT - 1 : y;
        return y * WIDTH + x;
    }
    static u32 PixelAt (const std::vector<u32> & frame, float cx, float cy) {
        return frame[PixelIndex(cx, cy)] | 0xFF000000u;
    }

    // A world point on the frame, in pixel units, by the core's projection.
    static void ScreenPoint (const Vec3 & world, float out[2]) {
        float ndc[2];
        GrTransformWorldToScreen(ndc, world);
        out[0] = (ndc[0] + 1.0f) * 0.5f * WIDTH;
        out[1] = (1.0f - ndc[1]) * 0.5f * HEIGHT;
    }

    // The edges of every chunk's triangles on the frame (pixel units), by the core's projection of the
    // corners the chunks' geometry holds, after a Draw.
    std::vector<Edge> ScreenEdges () {
        std::vector<Edge> edges;
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        for (unsigned y = 0; y < CHUNKS; ++y)
            for (unsigned x = 0; x < CHUNKS; ++x) {
                TArray<Vec3> corners;
                GrGeosetGatherTriangles(ChunkAt(x, y)->geoset, Vec3{ SIDE / 2, SIDE / 2, -20000.0f }, Vec3{ 0, 0, 1 },
                                        2 * SIDE, &corners);
                EXPECT_GT(corners.Count(), 0u) << x << ", " << y;
                for (unsigned t = 0; t + 2 < corners.Count(); t += 3)
                    for (unsigned k = 0; k < 3; ++k) {
                        Edge e;
                        ScreenPoint(corners[t + k], e.a);
                        ScreenPoint(corners[t + (k + 1) % 3], e.b);
                        edges.push_back(e);
                    }
            }
        return edges;
    }

    TrnChunk * ChunkAt (unsigned x, unsigned y) { return TrnChunkGet(&m_terrain->chunkMgr, Coord2u{ x, y }); }

    // The darkness of the chunk's light map at vertex coordinates (cx, cy).
    double Darkness (float cx, float cy) {
        const unsigned x = (unsigned)cx / 32, y = (unsigned)cy / 32;
        TrnChunk *     chunk = ChunkAt(x, y);
        EXPECT_TRUE(chunk && chunk->lightMap);
        if (!chunk || !chunk->lightMap)
            return 0;
        const Vec2 uv = { (cx - 32.0f * x) / 32.0f, (cy - 32.0f * y) / 32.0f };
        return GrTextureSampleAlpha(chunk->lightMap, uv, 0) / 255.0;
    }

    // The light constants as the terrain set them.
    static void LightConstants (double ambient[3], double sum[3]) {
        u32 count = 0;
        const float(*values)[4] = nullptr;
        GrDdiGetConstants(GrDeviceGetIndex(), &count, &values);
        const u32 a = GrMatConstRegister("lightAmbient"), d = GrMatConstRegister("lightDiffusePlusAmbient");
        ASSERT_TRUE(a < count && d < count);
        for (int ch = 0; ch < 3; ++ch) {
            ambient[ch] = values[a][ch];
            sum[ch]     = values[d][ch];
        }
    }

    HGrDevice    m_device  = nullptr;
    TrnTerrain * m_terrain = nullptr;
    std::wstring m_root;
};

// Probes inside areas of one tile, away from chunk and tile borders: (vertex
// column, vertex row) of a cell's centre.
struct Probe {
    float cx, cy;
};
std::vector<Probe> InsideProbes () {
    std::vector<Probe> out;
    for (float cy : { 16.5f, 48.5f, 80.5f })
        for (float cx : { 16.5f, 40.5f, 56.5f, 80.5f })
            out.push_back({ cx, cy });
    return out;
}

// Probes on the chunk borders and on the tile border, where a crack or a
// missing chunk would show the clear colour.
std::vector<Probe> BorderProbes () {
    std::vector<Probe> out;
    for (float along = 2.5f; along < CELLS; along += 7.0f) {
        for (float line : { 32.0f, 64.0f, (float)TILE_SPLIT }) {
            out.push_back({ line, along });
            if (line != TILE_SPLIT)
                out.push_back({ along, line });
        }
    }
    return out;
}

TEST_F(TrnTexDx9Test, ModesZeroAndThreeShadeTheGroundAsWorkedOutAndLeaveNoGaps) {
    Build();
    unsigned hi = 0, lo = 0;
    for (unsigned y = 0; y < CHUNKS; ++y)
        for (unsigned x = 0; x < CHUNKS; ++x) {
            ASSERT_TRUE(ChunkAt(x, y) && ChunkAt(x, y)->model) << x << ", " << y;
            (ChunkAt(x, y)->FlagTest(CHUNK_FLAG_HIGH_DETAIL) ? hi : lo) += 1;
        }
    EXPECT_GT(hi, 0u);
    EXPECT_GT(lo, 0u);

    double ambient[3], sum[3];
    LightConstants(ambient, sum);
    for (unsigned mode : { 0u, 3u }) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        if (mode)
            TrnTexSetDisplayMode(m_terrain, mode);
        Build();
        const std::vector<u32> frame = Draw();
        // Mode 3 draws the black texture's layer, which starts a pass of its own, as a wireframe of the
        // chunks' triangles: the lines are black, the rest shows the tile layers alone.
        const std::vector<Edge> edges = mode == 3 ? ScreenEdges() : std::vector<Edge>();
        unsigned                onLine = 0, offLine = 0;
        for (const Probe & p : InsideProbes()) {
            const u16 tile = TILE_COLOURS[p.cx < TILE_SPLIT ? 0 : 1];
            // Whether a pixel shows the tile's albedo alone, within 3.
            const auto unlit = [tile] (u32 pixel) {
                for (int ch = 0; ch < 3; ++ch)
                    if (fabs(Chan565(tile, ch) * 255 - Chan(pixel, ch) * 255) > 3)
                        return false;
                return true;
            };
            if (mode == 0) {
                // The light map's darkness (4 in full light, about 127 in the
                // half light) between the full light and the ambient alone.
                const double a     = Darkness(p.cx, p.cy);
                const u32    pixel = PixelAt(frame, p.cx, p.cy);
                EXPECT_NEAR(p.cy < DARK_ROWS ? 4 : 127, a * 255, 2) << "probe " << p.cx << ", " << p.cy;
                bool lit = true;
                for (int ch = 0; ch < 3; ++ch) {
                    const double albedo = Chan565(tile, ch);
                    const double shaded = albedo * Sat((1 - a) * (sum[ch] - ambient[ch]) + ambient[ch]);
                    lit                 = lit && fabs(shaded * 255 - Chan(pixel, ch) * 255) <= 3;
                }
                EXPECT_TRUE(lit) << "probe " << p.cx << ", " << p.cy << " pixel " << std::hex << pixel;
                continue;
            }
            // Around the probe's pixel (5 x 5): a line of one pixel holds every pixel whose centre lies within
            // 0.3 of its edge (the pixel nearest the edge across its run) and none further than a pixel from
            // it; between the two, either.
            const unsigned    at = PixelIndex(p.cx, p.cy);
            const int         ax = (int)(at % WIDTH), ay = (int)(at / WIDTH);
            std::vector<Edge> around;
            for (const Edge & e : edges)
                if (fminf(e.a[0], e.b[0]) < ax + 4 && fmaxf(e.a[0], e.b[0]) > ax - 4 && fminf(e.a[1], e.b[1]) < ay + 4 &&
                    fmaxf(e.a[1], e.b[1]) > ay - 4)
                    around.push_back(e);
            for (int y = ay - 2; y <= ay + 2; ++y)
                for (int x = ax - 2; x <= ax + 2; ++x) {
                    float nearest = 1e9f;
                    for (const Edge & e : around)
                        nearest = fminf(nearest, EdgeDistance(e, (float)x, (float)y));
                    const u32  pixel = frame[y * WIDTH + x];
                    const bool ok    = nearest <= 0.3f  ? IsBlack(pixel)
                                       : nearest > 1.0f ? unlit(pixel)
                                                        : IsBlack(pixel) || unlit(pixel);
                    onLine += nearest <= 0.3f;
                    offLine += nearest > 1.0f;
                    EXPECT_TRUE(ok) << "probe " << p.cx << ", " << p.cy << " pixel " << x << ", " << y << ": "
                                    << std::hex << pixel << " " << std::dec << nearest << " from an edge";
                }
        }
        if (mode == 3) {
            // The probes at cell centres lie on the diagonals of the atlas chunk's cells and inside the
            // larger triangles of the others: both kinds of pixel were seen.
            EXPECT_GT(onLine, 0u);
            EXPECT_GT(offLine, 0u);
            // Every edge is drawn unbroken: along it, a pixel per step, one of the pixels whose centres lie
            // within a pixel of the edge's point is black.
            unsigned gaps = 0;
            for (const Edge & e : edges) {
                const float length = hypotf(e.b[0] - e.a[0], e.b[1] - e.a[1]);
                for (float t = 2; t < length - 2; t += 1) {
                    const float x = e.a[0] + (e.b[0] - e.a[0]) * t / length, y = e.a[1] + (e.b[1] - e.a[1]) * t / length;
                    bool        hit = false;
                    for (int py = (int)lroundf(y) - 1; py <= (int)lroundf(y) + 1 && !hit; ++py)
                        for (int px = (int)lroundf(x) - 1; px <= (int)lroundf(x) + 1 && !hit; ++px)
                            hit = px >= 0 && px < (int)WIDTH && py >= 0 && py < (int)HEIGHT &&
                                  hypotf(px - x, py - y) <= 1.0f && IsBlack(frame[py * WIDTH + px]);
                    if (!hit && gaps++ < 5)
                        ADD_FAILURE() << "no line at " << x << ", " << y;
                }
            }
            EXPECT_EQ(0u, gaps);
            // And nothing else is black.
            const std::vector<bool> onEdge = NearEdges(edges);
            unsigned                stray  = 0;
            for (unsigned i = 0; i < WIDTH * HEIGHT; ++i)
                if (!onEdge[i] && IsBlack(frame[i]) && stray++ < 5)
                    ADD_FAILURE() << "black at " << i % WIDTH << ", " << i / WIDTH;
            EXPECT_EQ(0u, stray);
        }
        for (const Probe & p : BorderProbes())
            EXPECT_NE(CLEAR, PixelAt(frame, p.cx, p.cy)) << "probe " << p.cx << ", " << p.cy;
    }
}

} // namespace TrnTexDx9TestNs
