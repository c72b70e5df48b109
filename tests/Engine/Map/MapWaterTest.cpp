// MapWaterTest: the water surface on a recorded device: technique choice, reflection, rebuilds, constants, mesh, waves, chunk and tables.
#include "Engine/Map/MapWater.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTestBackend.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Map/MapWaterImages.h"
#include "Engine/Map/MapWaterWriter.h"
#include "TestUtil.h"

#include <math.h>
#include <stdio.h>
#include <string>

namespace {

enum : u32 {
    CAPS_ALL = 0x200 | 0x8000 | 0x100000 | 0x2000000,
};

// Colours are B, G, R, A bytes in a word: alpha is the top byte.
void SetAlpha (u32 * color, u8 alpha) {
    *color = (*color & 0x00FFFFFFu) | (u32)alpha << 24;
}

class MapWaterFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        // The map tests run with the event engine marked running: the
        // context's clock must be set before the device reads it.
        TimeContextSet(0x01D0000000000000ull, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        Metric(GR_METRIC_WIDTH, 800);
        Metric(GR_METRIC_HEIGHT, 600);
        Metric(GR_METRIC_VIDEO_MEMORY, 0x10000000);
        Metric(GR_METRIC_CAPS, CAPS_ALL);
        MapWaterResetAnimation();
        m_backend.Clear();
    }
    void TearDown () override {
        MapWaterFree(m_water);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        LeaveInteractive();
    }
    void Metric (u32 metric, u32 value) {
        typedef void (*SetMetric)(u32, u32, u32, u32, bool);
        ((SetMetric)m_backend.upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(GrDeviceLookup(m_device)->m_id,
                                                                         GR_MODE_WINDOWED, metric, value, false);
    }
    // Fails the next `count` material validations.
    void FailValidations (u32 count) {
        m_fail           = count;
        m_backend.script = [this](u32 index, const DdiCommand * command) {
            if (command->type == DDI_CMD_CREATE_SHADER && m_fail) {
                --m_fail;
                return (DdiResult)DDI_NOT_SUPPORTED;
            }
            return m_backend.Default(index, command);
        };
    }
    u32 Update (const MapWaterParams & params, float seconds = 0.05f) {
        if (!m_water)
            m_water = MapWaterCreate();
        const u8 sun[4] = {255, 255, 255, 255};
        u32      reflect = 7;
        const float view[3] = {0, 0, 0}, sunDir[3] = {0.3f, 0.2f, 1.0f};
        MapWaterUpdate(m_water, seconds, view, sunDir, sun, &params, &reflect);
        return reflect;
    }
    const float * Constant (const char * name) {
        u32                 count;
        const float(*values)[4];
        GrDdiGetConstants(GrDeviceGetIndex(), &count, &values);
        u32 id = GrMatConstRegister(name);
        return id < count ? values[id] : nullptr;
    }
    bool HitsAt (float x) {
        float distance = 1e9f;
        return GrModelIntersectRay(MapWaterGetModel(m_water), Vec3{x, 0, -1000}, Vec3{0, 0, 1}, 0, &distance, 0);
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
    MapWater *             m_water  = nullptr;
    u32                    m_fail   = 0;
};

TEST_F(MapWaterFixture, TheTechniqueFollowsTheCapabilitiesTheParamsAndValidation) {
    struct Case {
        const char * what;
        u32          caps;
        float        fresnel, specular, strength;
        u32          failures;
        unsigned     want;
        unsigned     materials;
    } cases[] = {
        {"defaults on a full device", CAPS_ALL, 0.5f, 0, 1, 0, 3, 1},
        {"embedded material without program materials", CAPS_ALL & ~0x200u, 0.5f, 0, 1, 0, 3, 1},
        {"specular asks for the glint", CAPS_ALL, 0.5f, 0.7f, 1, 0, 4, 1},
        {"without 0x8000", CAPS_ALL & ~0x8000u, 0.5f, 0, 1, 0, 2, 1},
        {"without 0x2000000", CAPS_ALL & ~0x2000000u, 0.5f, 0, 1, 0, 2, 1},
        {"technique 2 fails validation", CAPS_ALL & ~0x8000u, 0.5f, 0, 1, 1, 1, 32},
        {"no fresnel, no strength", CAPS_ALL, 0, 0, 0, 0, 1, 32},
        {"without 0x100000", CAPS_ALL & ~0x100000u, 0.5f, 0, 1, 0, 0, 1},
        {"every validation fails", CAPS_ALL, 0.5f, 0.7f, 1, 4, 0, 1},
    };
    for (const Case & c : cases) {
        Metric(GR_METRIC_CAPS, c.caps);
        FailValidations(c.failures);
        MapWaterParams params  = *MapWaterGetDefaults();
        params.fresnel         = c.fresnel;
        params.specular        = c.specular;
        params.perturbStrength = c.strength;
        Update(params);
        m_backend.script = nullptr;
        EXPECT_EQ(c.want, MapWaterGetTechnique(m_water)) << c.what;
        ASSERT_TRUE(MapWaterGetModel(m_water)) << c.what;
        unsigned materials = 0;
        for (unsigned n = 0; n < MAP_WATER_NOISE_FRAMES; ++n)
            materials += MapWaterGetMaterial(m_water, n) != nullptr;
        EXPECT_EQ(c.materials, materials) << c.what;
        // A refused technique stays refused: the next frame keeps the choice.
        Update(params);
        EXPECT_EQ(c.want, MapWaterGetTechnique(m_water)) << c.what;
        MapWaterFree(m_water);
        m_water = nullptr;
    }
}

TEST_F(MapWaterFixture, ReflectionIsAskedOnlyWhenItCanShow) {
    struct Case {
        const char * what;
        u8           absorptionAlpha, surfaceAlpha;
        u32          caps;
        u32          reflect;
        bool         visible;
    } cases[] = {
        {"defaults", 192, 96, CAPS_ALL, 1, true},
        {"opaque surface", 192, 255, CAPS_ALL, 0, true},
        {"clear absorption", 0, 96, CAPS_ALL, 0, true},
        {"both clear", 0, 0, CAPS_ALL, 0, false},
        {"technique 0 keeps no target", 192, 96, 0, 0, true},
    };
    for (const Case & c : cases) {
        Metric(GR_METRIC_CAPS, c.caps);
        MapWaterParams params = *MapWaterGetDefaults();
        SetAlpha(&params.absorptionColor, c.absorptionAlpha);
        SetAlpha(&params.surfaceColor, c.surfaceAlpha);
        EXPECT_EQ(c.reflect, Update(params)) << c.what;
        EXPECT_EQ(c.visible, MapWaterIsVisible(m_water)) << c.what;
        TArray<HGrModel> drawn;
        MapWaterDraw(m_water, &drawn);
        EXPECT_EQ(c.visible ? 1u : 0u, drawn.Count()) << c.what;
        MapWaterFree(m_water);
        m_water = nullptr;
    }
}

TEST_F(MapWaterFixture, ARadiusChangeRebuildsTheMeshOnThatFrame) {
    MapWaterParams params = *MapWaterGetDefaults();
    params.radius         = 1000;
    Update(params);
    EXPECT_TRUE(HitsAt(900));
    EXPECT_FALSE(HitsAt(1500));
    params.radius = 2000;
    Update(params);
    EXPECT_EQ(3u, MapWaterGetTechnique(m_water));
    EXPECT_TRUE(HitsAt(1500));
    EXPECT_FALSE(HitsAt(2500));
}

TEST_F(MapWaterFixture, AbsorptionAlphaReachesTheShadersInsideOneTo254) {
    for (u8 alpha : {0, 1, 128, 254, 255}) {
        MapWaterParams params = *MapWaterGetDefaults();
        SetAlpha(&params.absorptionColor, alpha);
        SetAlpha(&params.surfaceColor, 200);
        params.specular       = 0.5f;
        Update(params);
        ASSERT_EQ(4u, MapWaterGetTechnique(m_water));
        const float * absorption = Constant("waterAbsorption");
        ASSERT_TRUE(absorption);
        const u8 want = alpha < 1 ? 1 : alpha > 254 ? 254 : alpha;
        EXPECT_FLOAT_EQ(want / 255.0f, absorption[3]) << (int)alpha;
        EXPECT_FLOAT_EQ(128 / 255.0f, absorption[0]);   // R first
        EXPECT_FLOAT_EQ(208 / 255.0f, absorption[2]);
        EXPECT_FLOAT_EQ(200 / 255.0f, Constant("waterPattern")[3]);
        EXPECT_FLOAT_EQ(0.5f, Constant("waterFresnel")[1]);
        EXPECT_FLOAT_EQ(0.5f, Constant("waterSpecularColor")[0]);
        EXPECT_FLOAT_EQ(1.0f, Constant("waterSpecularColor")[3]);
    }
}

TEST_F(MapWaterFixture, NamesAndQualitySendTheObjectBackToChoosing) {
    MapWaterParams params = *MapWaterGetDefaults();
    Update(params);
    ASSERT_EQ(3u, MapWaterGetTechnique(m_water));
    MapWaterSetTexture(m_water, L"pattern.dds");
    EXPECT_EQ((unsigned)MAP_WATER_TECHNIQUE_NONE, MapWaterGetTechnique(m_water));
    EXPECT_FALSE(MapWaterGetModel(m_water));
    Update(params);
    EXPECT_EQ(3u, MapWaterGetTechnique(m_water));
    MapWaterSetParams(m_water, 1);
    EXPECT_EQ((unsigned)MAP_WATER_TECHNIQUE_NONE, MapWaterGetTechnique(m_water));
    Update(params);
    EXPECT_EQ(1u, MapWaterGetReflectQuality(m_water));
    // Too little video memory drops the high quality for good.
    MapWaterSetParams(m_water, 0);
    MapWaterSetParams(m_water, 1);
    Metric(GR_METRIC_VIDEO_MEMORY, 0x1000000);
    Update(params);
    EXPECT_EQ(0u, MapWaterGetReflectQuality(m_water));
}

TEST_F(MapWaterFixture, CollectRendersIntoTheTargetBelowTheMirrorPlane) {
    MapWaterParams params = *MapWaterGetDefaults();
    Update(params);
    const float level = MapWaterGetCurrentLevel(m_water);
    m_backend.Clear();
    MapWaterCollect(m_water, 0, nullptr);
    GrDeviceFlush(nullptr);
    std::vector<std::string> seen;
    for (const DdiCommand * command : m_backend.AllRecords()) {
        if (command->type == DDI_CMD_SET_RENDER_TARGET) {
            const DdiCmdSetRenderTarget * target = (const DdiCmdSetRenderTarget *)command;
            seen.push_back(target->colorTextureId == DDI_INVALID_ID ? "default" : "target");
        } else if (command->type == DDI_CMD_SET_CLIP_PLANES) {
            const DdiCmdSetClipPlanes * planes = (const DdiCmdSetClipPlanes *)command;
            seen.push_back("planes " + std::to_string(planes->planeCount));
            if (planes->planeCount == 1) {
                const DdiClipPlane * plane = (const DdiClipPlane *)(planes + 1);
                EXPECT_EQ(0.0f, plane->plane[0]);
                EXPECT_EQ(-1.0f, plane->plane[2]);
                EXPECT_FLOAT_EQ(level + 1.0f, plane->plane[3]);
            }
        } else if (command->type == DDI_CMD_CLEAR) {
            const DdiCmdClear * clear = (const DdiCmdClear *)command;
            seen.push_back("clear " + std::to_string(clear->flags) + " " + std::to_string(clear->color));
        }
    }
    const std::vector<std::string> want = {"target", "planes 1", "clear 2 0", "default", "planes 0"};
    EXPECT_EQ(want, seen);
}

static const GrSubmodel & Submodel0 (HGrModel model) {
    return static_cast<CGrModel *>(GrIdFromHandle(model, GR_MODEL_KEY, DDI_ID_MODEL))->m_submodel[0];
}

TEST_F(MapWaterFixture, NoiseFramesFollowThePhaseAndWrap) {
    MapWaterParams params  = *MapWaterGetDefaults();
    params.fresnel         = 0;
    params.perturbStrength = 0;
    // Frames advance 32/3 a second and wrap at 32.
    struct Step {
        float    seconds;
        float    perturbScale;
        unsigned frame;
    } steps[] = {{0.05f, 1, 0}, {0.1f, 1, 1}, {3.0f, 1, 1}, {1.5f, 1, 17}, {1.0f, 0, 17}, {0.1f, 1, 18}};
    for (const Step & step : steps) {
        params.perturbScale = step.perturbScale;
        Update(params, step.seconds);
        ASSERT_EQ(1u, MapWaterGetTechnique(m_water));
        const GrSubmodel & submodel = Submodel0(MapWaterGetModel(m_water));
        EXPECT_EQ(IGrMaterialFromHandle(MapWaterGetMaterial(m_water, step.frame)), submodel.material) << step.seconds;
        EXPECT_EQ(0x60808080u, submodel.color);
    }
}

TEST_F(MapWaterFixture, ADeviceResizeRebuildsTheMaterialsOverANewTarget) {
    MapWaterParams params = *MapWaterGetDefaults();
    Update(params);
    CIGrMaterial * first = IGrMaterialFromHandle(MapWaterGetMaterial(m_water, 0));
    Update(params);
    EXPECT_EQ(first, IGrMaterialFromHandle(MapWaterGetMaterial(m_water, 0)));
    // 800 to 1000 wide keeps a 256 x 256 target at low quality; 1100 makes 512 x 256.
    Metric(GR_METRIC_WIDTH, 1000);
    Update(params);
    EXPECT_EQ(first, IGrMaterialFromHandle(MapWaterGetMaterial(m_water, 0)));
    Metric(GR_METRIC_WIDTH, 1100);
    Update(params);
    EXPECT_NE(first, IGrMaterialFromHandle(MapWaterGetMaterial(m_water, 0)));
    EXPECT_EQ(IGrMaterialFromHandle(MapWaterGetMaterial(m_water, 0)), Submodel0(MapWaterGetModel(m_water)).material);
}

TEST(MapWaterMesh, DiscOfSixteenRings) {
    Vec3 positions[MAP_WATER_VERTICES];
    u16  indices[MAP_WATER_INDICES];
    MapWaterBuildMesh(1000.0f, positions, indices);
    EXPECT_EQ(385, MAP_WATER_VERTICES);
    EXPECT_EQ(2142, MAP_WATER_INDICES);
    for (unsigned r = 0; r < 16; ++r) {
        const Vec3 & first = positions[1 + 24 * r];
        const Vec3 & last  = positions[24 + 24 * r];
        EXPECT_NEAR(r * r / 225.0f * 1000.0f, sqrtf(first.x * first.x + first.y * first.y), 0.01f) << r;
        EXPECT_NEAR(first.x, last.x, 0.01f) << r;
        EXPECT_NEAR(first.y, last.y, 0.01f) << r;
    }
    EXPECT_EQ(0, indices[0]);
    EXPECT_EQ(2, indices[1]);
    EXPECT_EQ(1, indices[2]);
    EXPECT_EQ(24, indices[71]);
    // Every triangle of positive area turns the same way.
    int turns[2] = {0, 0};
    for (unsigned t = 0; t < MAP_WATER_INDICES / 3; ++t) {
        for (unsigned k = 0; k < 3; ++k)
            ASSERT_LT(indices[3 * t + k], MAP_WATER_VERTICES);
        const Vec3 & a = positions[indices[3 * t]], & b = positions[indices[3 * t + 1]],
                   & c = positions[indices[3 * t + 2]];
        const float  z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (fabsf(z) > 1e-3f)
            ++turns[z > 0];
    }
    EXPECT_TRUE(turns[0] == 0 || turns[1] == 0) << turns[0] << " " << turns[1];
}

TEST_F(MapWaterFixture, TheWaveLevelSumsThreeWeightedSines) {
    static const double speeds[4] = {4.586267, 2.327106, 0.933609, 0.286120};
    MapWaterParams params = *MapWaterGetDefaults();
    params.waveAmplitude  = 1.5f;
    params.depth          = 3.0f;
    double phase[4]       = {};
    for (float seconds : {0.5f, 1.25f, 3.0f, 0.0f}) {
        Update(params, seconds);
        double sum = 0;
        for (int i = 3; i >= 0; --i) {
            phase[i] += seconds * speeds[i];
            if (phase[i] >= 6.2831855)
                phase[i] -= 6.2831855;
            sum += sin(phase[i]) * i * 0.25;
        }
        EXPECT_NEAR(2 * sum * 1.5 - 3.0, MapWaterGetCurrentLevel(m_water), 1e-3) << seconds;
    }
    params.waveAmplitude = 0;
    Update(params, 0.1f);
    EXPECT_FLOAT_EQ(-3.0f, MapWaterGetCurrentLevel(m_water));
}

TEST(MapWaterChunk, BodyAndNoiseNames) {
    const std::string on = MapWaterChunkBody(1, 1), off = MapWaterChunkBody(1, 0), v2 = MapWaterChunkBody(2, 1);
    struct Case {
        const char *   what;
        std::string    body;
        bool           hasBody;
        std::u16string deps;
        bool           hasDeps;
        unsigned       quality;
        unsigned       noiseNames;
        int            errors;
    } cases[] = {
        {"no body", "", false, u"", false, 1, 0, 0},
        {"flag on", on, true, MapWaterNoiseNames(32), true, 1, 32, 0},
        {"flag off", off, true, MapWaterNoiseNames(32), true, 0, 32, 0},
        {"any non-zero flag", MapWaterChunkBody(1, 0x80), true, u"", false, 1, 0, 0},
        {"longer body", on + "extra", true, u"", false, 1, 0, 0},
        {"other version", v2, true, u"", false, 0, 0, 1},
        {"short body", on.substr(0, 4), true, u"", false, 0, 0, 1},
        {"31 names", on, true, MapWaterNoiseNames(31), true, 1, 0, 1},
        {"33 names", on, true, MapWaterNoiseNames(33), true, 1, 0, 1},
        {"empty list", on, true, u"", true, 1, 0, 0},
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        std::u16string  deps  = c.deps + u'\0';
        MapWater *      water = MapWaterCreateFromChunk((unsigned)c.body.size(), c.hasBody ? c.body.data() : nullptr,
                                                        c.hasDeps ? (const wchar_t *)deps.c_str() : nullptr);
        EXPECT_EQ(c.quality, MapWaterGetReflectQuality(water)) << c.what;
        EXPECT_EQ(c.noiseNames, MapWaterGetNoiseNameCount(water)) << c.what;
        EXPECT_EQ((unsigned)MAP_WATER_TECHNIQUE_NONE, MapWaterGetTechnique(water)) << c.what;
        EXPECT_EQ(c.errors, log.Count(L"Water chunk")) << c.what;
        MapWaterFree(water);
    }
    MapWaterFree(nullptr);
}

TEST(MapWaterTextures, LevelsForTheReference) {
    // Writes every level beside the test; the numpy step MapWaterTexturesCompare
    // renders the formulas and compares byte for byte.
    FILE * out = fopen("water-textures.bin", "wb");
    ASSERT_TRUE(out);
    for (unsigned which = 0; which < MAP_WATER_TEXS; ++which) {
        Coord2u  dims;
        unsigned format, levels;
        MapWaterTexInfo(which, &dims, &format, &levels);
        EXPECT_EQ(9u, levels);   // 256 wide: 256 down to 1
        for (unsigned level = 0; level < levels; ++level) {
            std::vector<u8> bits(256 * 256 * 2);
            unsigned        bytes = MapWaterTexLevel(which, level, bits.data(), (unsigned)bits.size());
            ASSERT_GT(bytes, 0u);
            EXPECT_EQ(0u, MapWaterTexLevel(which, level, bits.data(), bytes - 1));
            u32 head[3] = {which, level, bytes};
            fwrite(head, 4, 3, out);
            fwrite(bits.data(), 1, bytes, out);
        }
        EXPECT_EQ(0u, MapWaterTexLevel(which, levels, nullptr, 0));
    }
    fclose(out);
}

TEST(MapWaterBuiltin, TheCommittedTableIsTheGeneratorsAndTheCoreAcceptsIt) {
    std::vector<std::string> programs = MapWaterPrograms();
    ASSERT_EQ((size_t)MAP_WATER_PROGRAMS, programs.size());
    for (u32 i = 0; i < MAP_WATER_PROGRAMS; ++i) {
        u32                  bytes;
        const void *         data;
        const char * const * names;
        u32                  count = MapWaterBuiltinProgram(i, &bytes, &data, &names);
        EXPECT_EQ(programs[i], std::string((const char *)data, bytes)) << i << ": run scripts/mapwater/make-builtin.sh";
        std::vector<std::string> want = MapWaterProgramConstants(i);
        ASSERT_EQ(want.size(), count) << i;
        for (u32 n = 0; n < count; ++n)
            EXPECT_EQ(want[n], names[n]) << i;
    }
    u32          bytes;
    const void * data = MapWaterBuiltinMaterial(&bytes);
    EXPECT_EQ(MapWaterMaterial(), std::string((const char *)data, bytes));
    GrMatFileHeader header;
    ASSERT_TRUE(IGrMatFileReadHeader(data, bytes, &header));
    EXPECT_EQ(4u, header.textureCount);
    const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(IGrMatDx9sValidate(chunk, 1));
    EXPECT_EQ(0, IGrMatDx9sChooseTechnique(chunk, 1, 3, 0x101, 0x101));
}

} // namespace
