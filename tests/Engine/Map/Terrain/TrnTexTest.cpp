// TrnTexTest: the texturing state and the texture task: phases and their costs, images handed to the chunk, dismantling mid-task, setters that relight or retexture, display modes.
#include "TrnUpdateWorld.h"
#include "TestUtil.h"

#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"
#include "Engine/Map/Terrain/TrnTexMat.h"

#include <vector>

namespace {

class TrnTexTest : public TrnUpdateWorld {
protected:
    void TearDown () override {
        TrnPrefSet(TRN_PREF_TEX_QUALITY, 2);
        TrnTexSetStageFlags(2);
        TrnUpdateWorld::TearDown();
    }

    // A 7 x 7-chunk terrain, built around its middle chunk (its levels 0 to
    // 2 from the middle out) and left with nothing queued.
    void MakeBuilt () {
        Make(7, 7, 3, true);
        TrnUpdate(m_terrain, Over(3, 3), Over(3, 3), 1);
        RunAll();
    }

    // A built chunk: a high-detail one, or a distant one at the level.
    Coord2u Find (bool high, i32 level) {
        const Rect2u & r = m_terrain->update.builtRect;
        for (unsigned y = r.y0; y < r.y1; ++y)
            for (unsigned x = r.x0; x < r.x1; ++x) {
                const TrnChunk * c = ChunkAt(x, y);
                if (c && c->FlagTest(CHUNK_FLAG_HIGH_DETAIL) == high && c->distanceLevel == level)
                    return Coord2u{ x, y };
            }
        ADD_FAILURE() << "no built chunk " << (high ? "of high detail" : "at level ") << level;
        return Coord2u{ 0, 0 };
    }

    // One texture task of the chunk, alone in its queue and active.
    TrnTask * QueueTexture (const Coord2u & at) {
        EXPECT_EQ(0u, m_terrain->taskMgr.total);
        TrnUpdateRequeueRect(m_terrain, Rect2u{ at.x, at.y, at.x + 1, at.y + 1 }, 0);
        EXPECT_EQ(1u, m_terrain->taskMgr.total);
        TrnTaskCurrent(&m_terrain->taskMgr);
        return TrnTaskHead(&m_terrain->taskMgr, TASK_TEXTURE);
    }

    // Each built chunk's pending or installed material.
    std::vector<HGrMaterial> Materials () {
        std::vector<HGrMaterial> out;
        const Rect2u &           r = m_terrain->update.builtRect;
        for (unsigned y = r.y0; y < r.y1; ++y)
            for (unsigned x = r.x0; x < r.x1; ++x) {
                const TrnChunk * c = ChunkAt(x, y);
                out.push_back(c->pendingMaterial ? c->pendingMaterial : c->material);
            }
        return out;
    }
    // How many built chunks took another material since `before`.
    unsigned Retextured (const std::vector<HGrMaterial> & before) {
        const std::vector<HGrMaterial> now = Materials();
        unsigned                       n   = 0;
        for (size_t i = 0; i < now.size(); ++i)
            n += now[i] && now[i] != before[i];
        return n;
    }
    unsigned BuiltCount () const {
        const Rect2u & r = m_terrain->update.builtRect;
        return (r.x1 - r.x0) * (r.y1 - r.y0);
    }
};

// What the texture's data says of itself.
struct TrnTexShape {
    u32 format, side, levels;
};
TrnTexShape ShapeOf (HGrTexture texture) {
    CIGrTexture * t = IGrTextureFromHandle(texture);
    if (!t || !t->m_data)
        return TrnTexShape{ 0, 0, 0 };
    Coord2u dims;
    u32     levels, flags;
    t->m_data->GetLevels(&dims, &levels, &flags);
    return TrnTexShape{ t->m_data->GetFormat(), dims.x == dims.y ? dims.x : 0, levels };
}

//============================================================================
// The texture task, step by step
//============================================================================
// Every step runs only with its whole cost: one unit less leaves the task
// where it was; the cost itself runs it and leaves nothing.
TEST_F(TrnTexTest, EachChunkRunsItsPhasesAtTheirCosts) {
    MakeBuilt();
    struct Step {
        u32 phase;
        u32 levelOffset;    // of the blending's step word
        i64 cost;
    };
    struct Case {
        bool              high;
        i32               level;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Near: two light row steps, the encoding, then straight to the end.
        { true, 0, { { 1, 0, 300 }, { 2, 0, 1000 }, { 2, 0, 1000 }, { 2, 0, 1000 }, { 5, 0, 500 } } },
        // Distant at level 2: one row step, the encoding, the blending of
        // levels 2 (two steps) and 3, the reduction and the end.
        { false, 2,
          { { 1, 0, 300 }, { 2, 0, 210 }, { 2, 0, 151 }, { 3, 0, 1000 }, { 3, 0, 1000 }, { 3, 1, 1000 },
            { 4, 0, 265 }, { 5, 0, 90 } } },
        { false, 1,
          { { 1, 0, 300 }, { 2, 0, 1000 }, { 2, 0, 601 }, { 3, 0, 1000 }, { 3, 0, 1000 }, { 3, 0, 1000 },
            { 3, 0, 1000 }, { 3, 0, 1000 }, { 3, 0, 1000 }, { 3, 0, 1000 }, { 3, 0, 1000 }, { 3, 1, 1000 },
            { 3, 1, 1000 }, { 3, 2, 1000 }, { 4, 0, 265 }, { 5, 0, 900 } } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << (c.high ? "near" : "distant") << " level " << c.level);
        const Coord2u at = Find(c.high, c.level);
        TrnTask *     task = QueueTexture(at);
        ASSERT_NE(nullptr, task);
        TrnChunk * chunk = ChunkAt(at.x, at.y);
        // Phase 0 costs nothing and fixes the level.
        i64 allowance = 1;
        ASSERT_TRUE(TrnUpdateDispatch(m_terrain, &allowance));
        EXPECT_EQ(1, allowance);
        EXPECT_EQ(c.level, chunk->textureLevel);
        EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_TEXTURING));
        EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_TEXTURE_QUEUED));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step & s = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            ASSERT_EQ(task, TrnTaskHead(&m_terrain->taskMgr, TASK_TEXTURE));
            ASSERT_EQ(s.phase, task->phase);
            if (s.phase == TRN_TEX_PHASE_BLEND_LO) {
                EXPECT_EQ(s.levelOffset, task->step >> 16);
            }
            const u32 step = task->step;
            allowance      = s.cost - 1;
            EXPECT_FALSE(TrnUpdateDispatch(m_terrain, &allowance));
            EXPECT_EQ(s.cost - 1, allowance);
            EXPECT_EQ(s.phase, task->phase);
            EXPECT_EQ(step, task->step);
            allowance = s.cost;
            ASSERT_TRUE(TrnUpdateDispatch(m_terrain, &allowance));
            EXPECT_EQ(0, allowance);
        }
        // The task is done and the chunk holds what it made.
        EXPECT_EQ(0u, m_terrain->taskMgr.total);
        EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_TEXTURING));
        EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));
        EXPECT_EQ(nullptr, m_terrain->texturing.m_lightMap);
        EXPECT_EQ(nullptr, m_terrain->texturing.m_loResBuffer);
        const TrnTexShape light = ShapeOf(chunk->lightMap);
        EXPECT_EQ((u32)GR_FORMAT_DXT5, light.format);
        EXPECT_EQ(256u >> c.level, light.side);
        EXPECT_EQ(9u - c.level, light.levels);
        EXPECT_NE(nullptr, chunk->pendingMaterial);
        EXPECT_EQ(c.high, chunk->FlagTest(CHUNK_FLAG_MATERIAL_HIGH_DETAIL));
        RunAll();
    }
}

// A chunk that leaves mid-task takes its images with it: the next distant
// chunk starts its blending without finding one pending.
TEST_F(TrnTexTest, DismantlingAChunkMidTaskFreesItsImages) {
    MakeBuilt();
    const Coord2u gone = Find(false, 2);
    TrnTask *     task = QueueTexture(gone);
    while (task->phase != TRN_TEX_PHASE_BLEND_LO_MIPS) {
        i64 allowance = 1000;
        ASSERT_TRUE(TrnUpdateDispatch(m_terrain, &allowance));
    }
    TrnTexState * tex = &m_terrain->texturing;
    ASSERT_NE(nullptr, tex->m_loResBuffer);
    ASSERT_NE(nullptr, tex->m_lightMap);
    EXPECT_EQ(gone.x, tex->cornerChunk.x);

    TrnUpdateRemoveRect(m_terrain, Rect2u{ gone.x, gone.y, gone.x + 1, gone.y + 1 });
    EXPECT_EQ(nullptr, tex->m_loResBuffer);
    EXPECT_EQ(nullptr, tex->m_lightMap);
    EXPECT_EQ((u32)-1, tex->cornerChunk.x);
    EXPECT_EQ(0u, m_terrain->taskMgr.total);

    // The next one runs to its end (a pending image would be asserted on).
    Coord2u next = gone;
    for (unsigned y = 0; y < 7 && next.x == gone.x && next.y == gone.y; ++y)
        for (unsigned x = 0; x < 7; ++x)
            if (ChunkAt(x, y) && ChunkAt(x, y)->distanceLevel > 0 && (x != gone.x || y != gone.y)) {
                next = Coord2u{ x, y };
                break;
            }
    ASSERT_FALSE(next.x == gone.x && next.y == gone.y);
    QueueTexture(next);
    RunAll();
    EXPECT_EQ(nullptr, tex->m_loResBuffer);
    EXPECT_EQ((u32)GR_FORMAT_DXT5, ShapeOf(ChunkAt(next.x, next.y)->lightMap).format);
}

// The fly-through's chunks all drew with a light map of their level.
TEST_F(TrnTexTest, EveryBuiltChunkGetsALightMapOfItsLevel) {
    MakeBuilt();
    const Rect2u & r = m_terrain->update.builtRect;
    for (unsigned y = r.y0; y < r.y1; ++y)
        for (unsigned x = r.x0; x < r.x1; ++x) {
            const TrnChunk *  c     = ChunkAt(x, y);
            const TrnTexShape shape = ShapeOf(c->lightMap);
            EXPECT_EQ((u32)GR_FORMAT_DXT5, shape.format) << x << ", " << y;
            EXPECT_EQ(256u >> c->textureLevel, shape.side) << x << ", " << y;
            EXPECT_TRUE(c->model) << x << ", " << y;
        }
}

//============================================================================
// Creation
//============================================================================
TEST_F(TrnTexTest, ANonInteractiveContextKeepsATileSetButMakesNoTexture) {
    TrnTexSetStageFlags(0);
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 3);
    PropContext * other = PropContextCreate(0);
    PropContextSet(other);
    MapParams params = {};
    params.x1 = params.y1 = 3072.0f;
    TrnTerrain * terrain = TrnCreateFromStrip(params, 0);
    TrnTexState * tex    = &terrain->texturing;
    EXPECT_EQ(nullptr, tex->blackTexture);
    EXPECT_EQ(nullptr, tex->lightBuffer);
    EXPECT_EQ(nullptr, tex->tileSet.atlas.texture);
    ASSERT_EQ(1u, tex->tileSet.records.Count());
    EXPECT_STREQ(L"SolidWhite", tex->tileSet.records[0]->name);
    EXPECT_EQ(0u, tex->tileColors.Count());
    EXPECT_EQ(3u, tex->quality);
    // The materials' stage flags are the drawing context's alone.
    EXPECT_EQ((u32)TRN_TEX_STAGE_FLAGS_LOW, TrnTexStageFlags());
    TrnDestroy(terrain);
    PropContextSet(m_own);
    PropContextDestroy(other);
}

TEST_F(TrnTexTest, AnInteractiveStateStartsFromItsDefaults) {
    Make(1, 1, 1);
    const TrnTexState & tex = m_terrain->texturing;
    EXPECT_EQ(0u, tex.m_displayMode);
    EXPECT_FALSE(tex.altMaterials);
    EXPECT_EQ(nullptr, tex.m_overlayTexture);
    ASSERT_NE(nullptr, tex.blackTexture);
    const TrnTexShape black = ShapeOf(tex.blackTexture);
    EXPECT_NE(0u, black.side);
    EXPECT_NE(nullptr, tex.lightBuffer);
    EXPECT_EQ((u32)TRN_TEX_VALID_UNTRIED, tex.validHiProgram);
    EXPECT_EQ((u32)TRN_TEX_VALID_UNTRIED, tex.validHiPass);
    EXPECT_EQ((u32)TRN_TEX_VALID_UNTRIED, tex.validLoProgram);
    EXPECT_FLOAT_EQ(1.0f, tex.normalScale);
    EXPECT_EQ(2u, tex.quality);
    EXPECT_EQ((u32)TRN_TEX_STAGE_FLAGS_LOW, TrnTexStageFlags());
}

//============================================================================
// Setters
//============================================================================
// The light setters relight every built chunk (a light and a texture task
// each); the quality alone asks for nothing.
TEST_F(TrnTexTest, LightSettersRelightEveryBuiltChunk) {
    MakeBuilt();
    TrnTexState * tex = &m_terrain->texturing;
    struct Case {
        const char *          name;
        std::function<void()> set;
        unsigned              light, texture;
    };
    const unsigned n = BuiltCount();
    const Case cases[] = {
        { "ambient", [&] { TrnTexSetAmbient(tex, m_terrain, 0.4f); }, n, n },
        { "diffuse", [&] { TrnTexSetDiffuse(tex, m_terrain, 0.9f); }, n, n },
        { "angle", [&] { TrnTexSetLightAngle(tex, m_terrain, 0.5f); }, n, n },
        { "shadow colour", [&] { TrnTexSetShadowColor(tex, m_terrain, 0x1234); }, n, n },
        { "shadow colour rgb", [&] { TrnTexSetShadowColorRgb(tex, m_terrain, 1, 2, 3); }, n, n },
        { "quality", [&] { TrnTexSetQuality(tex, 3); }, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        const u32 generation = m_terrain->update.generation;
        c.set();
        EXPECT_EQ(c.light, Queued(TASK_LIGHT));
        EXPECT_EQ(c.texture, Queued(TASK_TEXTURE));
        EXPECT_EQ(0u, Queued(TASK_BUILD));
        EXPECT_EQ(generation + (c.light ? 1 : 0), m_terrain->update.generation);
        RunAll();
    }
    EXPECT_FLOAT_EQ(0.4f, tex->ambient);
    EXPECT_FLOAT_EQ(0.9f, tex->diffuse);
    EXPECT_FLOAT_EQ(cosf(0.5f), tex->lightDir.x);
    EXPECT_FLOAT_EQ(sinf(0.5f), tex->lightDir.z);
}

// The material switches retexture every built chunk once, and not at all
// when they are set to what they are.
TEST_F(TrnTexTest, MaterialSwitchesRetextureOnlyWhenTheyChange) {
    MakeBuilt();
    TrnTexState *  tex = &m_terrain->texturing;
    const u32      black = 0xFF000000u;
    HGrTexture     picture = GrBuildSolidColorTexture(&black);
    struct Case {
        const char *          name;
        std::function<void()> set;
        bool                  retextures;
    };
    const Case cases[] = {
        { "same display mode", [&] { TrnTexSetDisplayMode(m_terrain, 0); }, false },
        { "same alternate data", [&] { TrnTexSetAltMaterials(tex, m_terrain, false); }, false },
        { "display mode 3", [&] { TrnTexSetDisplayMode(m_terrain, 3); }, true },
        { "display mode 3 again", [&] { TrnTexSetDisplayMode(m_terrain, 3); }, false },
        { "alternate data", [&] { TrnTexSetAltMaterials(tex, m_terrain, true); }, true },
        { "alternate data again", [&] { TrnTexSetAltMaterials(tex, m_terrain, true); }, false },
        { "overlay", [&] { TrnTexSetOverlay(m_terrain, picture); }, true },
        { "display mode 1", [&] { TrnTexSetDisplayMode(m_terrain, 1); }, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HGrMaterial> before     = Materials();
        const u32                      generation = m_terrain->update.generation;
        c.set();
        if (!c.retextures) {
            EXPECT_EQ(generation, m_terrain->update.generation);
            EXPECT_EQ(0u, m_terrain->taskMgr.total);
        }
        RunAll();
        EXPECT_EQ(c.retextures ? BuiltCount() : 0u, Retextured(before));
    }
    EXPECT_TRUE(tex->altMaterials);
    HGrTexture overlay = nullptr;
    EXPECT_EQ(1u, TrnTexGetDisplayMode(m_terrain, &overlay));
    // Its own handle on the same picture.
    EXPECT_EQ(tex->m_overlayTexture, overlay);
    EXPECT_NE(picture, overlay);
    EXPECT_EQ(IGrTextureFromHandle(picture)->m_data, IGrTextureFromHandle(overlay)->m_data);
    HandleClose(picture);
    TrnTexSetDisplayMode(m_terrain, 0);
    EXPECT_EQ(0u, TrnTexGetDisplayMode(m_terrain, &overlay));
    EXPECT_EQ(nullptr, overlay);
}

// Quality 3 and above draw with the extra stage flag; the change reaches
// every built chunk through a rebuild and a retexture.
TEST_F(TrnTexTest, QualityTwoToThreeTurnsTheStageFlagsAndRetextures) {
    MakeBuilt();
    EXPECT_EQ(0x180u, TrnTexStageFlags());
    const std::vector<HGrMaterial> before = Materials();
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 3);
    TrnApplyPrefs(m_terrain);
    EXPECT_EQ(3u, m_terrain->texturing.quality);
    EXPECT_EQ(0x2180u, TrnTexStageFlags());
    RunAll();
    EXPECT_EQ(BuiltCount(), Retextured(before));
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 2);
    TrnApplyPrefs(m_terrain);
    EXPECT_EQ(0x180u, TrnTexStageFlags());
}

// Dimmed to at most 0.15 of white by the brightest channel, then each
// channel to 5, 6, 5 bits rounded; the word holds the colour twice.
TEST_F(TrnTexTest, ShadowColorFromBytesIsDimmedAndRounded) {
    Make(1, 1, 1);
    TrnTexState * tex = &m_terrain->texturing;
    struct Case {
        u8  blue, green, red;
        u16 want;
    };
    const Case cases[] = {
        { 0, 0, 0, 0x0000 },
        { 38, 38, 38, 5 << 11 | 9 << 5 | 5 },         // not above the limit: kept
        { 255, 255, 255, 5 << 11 | 9 << 5 | 5 },      // each 38.25 -> 38
        { 0, 0, 255, 5 << 11 },
        { 0, 0, 39, 5 << 11 },                        // just above: 38
        { 100, 200, 50, 1 << 11 | 9 << 5 | 2 },       // 19.125, 38.25, 9.5625 -> 19, 38, 10
        { 0, 2, 0, 0x0000 },                          // (2 * 63 + 128) / 255 = 0
        { 0, 3, 0, 1 << 5 },                          // (3 * 63 + 128) / 255 = 1
        { 5, 0, 0, 1 },                               // (5 * 31 + 128) / 255 = 1
        { 4, 0, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.blue << ", " << (int)c.green << ", " << (int)c.red);
        TrnTexSetShadowColorRgb(tex, m_terrain, c.blue, c.green, c.red);
        EXPECT_EQ((u32)c.want | (u32)c.want << 16, tex->shadowColor);
    }
}

// Each terrain keeps its own debug display.
TEST_F(TrnTexTest, TheDebugDisplayIsEachTerrainsOwn) {
    Make(1, 1, 1);
    MapParams params = {};
    params.x1 = params.y1 = 3072.0f;
    TrnTerrain * other = TrnCreateFromStrip(params, 0);
    EXPECT_FALSE(TrnTexGetDebugDisplay(m_terrain));
    TrnToggleDebug(m_terrain);
    EXPECT_TRUE(TrnTexGetDebugDisplay(m_terrain));
    EXPECT_FALSE(TrnTexGetDebugDisplay(other));
    TrnToggleDebug(m_terrain);
    EXPECT_FALSE(TrnTexGetDebugDisplay(m_terrain));
    TrnDestroy(other);
}

// The program's own invariants: a terrain of the client's type, a task at
// the head of the queue, a near chunk only at level 0.
TEST_F(TrnTexTest, ItsCallersInvariantsAreAsserted) {
    Make(2, 1, 1);
    TrnTexState * tex = &m_terrain->texturing;
    i64           allowance = 1000;
    EXPECT_ASSERTION(TrnTexSetDisplayMode(nullptr, 1), "terrainPtr");
    EXPECT_ASSERTION(TrnTexSetOverlay(nullptr, nullptr), "terrainPtr");
    EXPECT_ASSERTION(TrnTexGetDisplayMode(nullptr, nullptr), "terrainPtr");
    EXPECT_ASSERTION(TrnTexStepShadow(tex, m_terrain, &allowance), "task");
    EXPECT_ASSERTION(TrnTexStepFinishLo(tex, m_terrain, &allowance), "task");
    m_terrain->type = 1;
    EXPECT_ASSERTION(TrnTexSetDisplayMode(m_terrain, 1), "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    EXPECT_ASSERTION(TrnTexSetOverlay(m_terrain, nullptr), "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    m_terrain->type = TERRAIN_TYPE_CLIENT;

    TrnChunk * chunk     = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 1, 0 });
    chunk->flags        |= CHUNK_FLAG_HIGH_DETAIL;
    chunk->textureLevel  = 1;
    TrnTaskAdd(&m_terrain->taskMgr, TASK_TEXTURE, 1, Coord2u{ 1, 0 });
    EXPECT_ASSERTION(TrnTexStepFinishHi(tex, m_terrain, &allowance), "level == 0");
    TrnTaskRemoveChunk(&m_terrain->taskMgr, TASK_TEXTURE, Coord2u{ 1, 0 });
}

} // namespace
