// EnvLightTest: the environment's sun, ambient and fill lights: their making, the per-frame update from the blended record, the fill's turn and the light zones.
#include "Engine/Map/Environment/EnvLightInt.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Map/Map.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>

namespace EnvLightTestNs {

class EnvLightTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_prev    = PropContextGet();
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        m_light = EnvLightCreate(m_params, &m_section);
    }
    void TearDown () override {
        GrLightZoneResetCurrent();
        EnvLightDestroy(m_light);
        PropContextSet(m_prev);
        PropContextDestroy(m_context);
    }

    static GrLightStateForTest State (HGrLight light) {
        GrLightStateForTest state;
        GrLightGetStateForTest(light, &state);
        return state;
    }
    // Blue, green, red bytes times intensity / 255, as the light holds them.
    static void ExpectColor (const float got[3], const u8 bgr[3], float intensity, const char * what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(got[i], bgr[i] * intensity / 255.0f) << what << " byte " << i;
    }
    static void ExpectVector (const float got[3], float x, float y, float z, float tolerance, const char * what) {
        EXPECT_NEAR(got[0], x, tolerance) << what;
        EXPECT_NEAR(got[1], y, tolerance) << what;
        EXPECT_NEAR(got[2], z, tolerance) << what;
    }
    // What the lights hold for a section: both suns, the dual colours, the fill.
    void ExpectLights (const EnvLightSection & s, float fillIntensity) {
        static const u8 white[3] = { 255, 255, 255 };
        for (HGrLight sun : { m_light->sun, m_light->zoneBSun }) {
            GrLightStateForTest state = State(sun);
            ExpectColor(state.color, s.sunColor, s.sunIntensity, "sun");
            ExpectColor(state.color2, s.ambientColor, s.ambientIntensity, "ambient");
            ExpectVector(state.vector, cosf(s.sunAngle), 0, sinf(s.sunAngle), 1e-6f, "sun direction");
        }
        ExpectColor(State(m_light->fill).color, white, fillIntensity, "fill");
        const float * dir = EnvLightGetDirection(m_light);
        ExpectVector(dir, cosf(s.sunAngle), 0, sinf(s.sunAngle), 1e-6f, "kept direction");
    }

    PropContext *   m_prev    = nullptr;
    PropContext *   m_context = nullptr;
    MapParams       m_params  = { 0, 0, 6144, 6144, 0, { 0, 0, 0, 0 } };
    EnvLightSection m_section = { { 10, 20, 30 }, 0.5f, { 200, 150, 100 }, 2.0f, 0.6f };
    EnvLight *      m_light   = nullptr;
};

TEST_F(EnvLightTest, CreationSetsTheSunItsCopyAndTheFill) {
    ExpectLights(m_section, m_section.sunIntensity * 0.35f);
    // The sun lights the default zone; the fill and the copy have zones of their own.
    CGrLightZone * zoneA = IGrLightZoneFromHandle(m_light->zoneA);
    CGrLightZone * zoneB = IGrLightZoneFromHandle(m_light->zoneB);
    EXPECT_EQ(State(m_light->fill).zone, zoneA);
    EXPECT_EQ(State(m_light->zoneBSun).zone, zoneB);
    EXPECT_NE(State(m_light->sun).zone, zoneA);
    EXPECT_NE(State(m_light->sun).zone, zoneB);
    // The copy replaces the default lights rather than adding to them.
    EXPECT_EQ(zoneA->m_flags, 0u);
    EXPECT_EQ(zoneB->m_flags, (u32)GR_LIGHT_ZONE_EXCLUSIVE);
}

// Each change of the blended record reaches only the lights it concerns;
// the current section is what the lights were last given.
TEST_F(EnvLightTest, UpdatesFollowOnlyWhatChanged) {
    const float view[3] = { 1, 0, 0 };
    struct Case {
        const char * what;
        void (*change)(EnvLightSection * s);
    };
    const Case cases[] = {
        { "ambient colour", [](EnvLightSection * s) { s->ambientColor[1] = 99; } },
        { "ambient intensity", [](EnvLightSection * s) { s->ambientIntensity = 1.5f; } },
        { "sun colour", [](EnvLightSection * s) { s->sunColor[2] = 7; } },
        { "sun intensity", [](EnvLightSection * s) { s->sunIntensity = 3.0f; } },
        { "sun angle", [](EnvLightSection * s) { s->sunAngle = -1.2f; } },
    };
    EnvLightSection current = m_section;
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        EnvLightSection next = current;
        c.change(&next);
        EnvLightUpdate(m_light, view, &current, &next);
        ExpectLights(next, next.sunIntensity * 0.35f);
        current = next;
    }
}

// Equal sections leave the lights alone, whatever they were given since.
TEST_F(EnvLightTest, AnUnchangedSectionSetsNothing) {
    const float     view[3] = { 1, 0, 0 };
    EnvLightSection other   = m_section;
    other.ambientColor[0]   = 0;
    other.sunColor[0]       = 0;
    other.sunIntensity      = 9;
    other.sunAngle          = 0;
    EnvLightUpdate(m_light, view, &other, &other);
    // Only the kept direction follows the section every frame.
    const float * dir = EnvLightGetDirection(m_light);
    ExpectVector(dir, 1, 0, 0, 1e-6f, "kept direction");
    GrLightStateForTest sun = State(m_light->sun);
    ExpectColor(sun.color, m_section.sunColor, m_section.sunIntensity, "sun");
    ExpectColor(sun.color2, m_section.ambientColor, m_section.ambientIntensity, "ambient");
    ExpectVector(sun.vector, cosf(m_section.sunAngle), 0, sinf(m_section.sunAngle), 1e-6f, "sun direction");
}

// The fill shines from behind and above the camera: the reversed view
// turned by 60 degrees about the horizontal axis across it, downwards (z
// grows down). A view straight up or down has no such axis: the fill keeps
// its last direction.
TEST_F(EnvLightTest, TheFillTurnsFromTheReversedView) {
    const float s = sinf(1.0471976f), c = cosf(1.0471976f);
    const struct {
        float view[3];
        float fill[3];
    } cases[] = {
        { { 1, 0, 0 }, { -c, 0, s } },
        { { 0, 2, 0 }, { 0, -c, s } },
        { { -3, 0, 0 }, { c, 0, s } },
        { { 0, 0, 1 }, { c, 0, s } },    // vertical: the last one stays
        { { 0, 0, -1 }, { c, 0, s } },
    };
    for (const auto & k : cases) {
        EnvLightUpdate(m_light, k.view, &m_section, &m_section);
        const GrLightStateForTest fill = State(m_light->fill);
        const float *             f    = fill.vector;
        // The light keeps unit directions.
        ExpectVector(f, k.fill[0], k.fill[1], k.fill[2], 3e-3f, "fill");
        EXPECT_TRUE(isfinite(f[0]) && isfinite(f[1]) && isfinite(f[2]));
    }
    // A view tilted down keeps 60 degrees between the fill and the reversed view.
    const float tilted[3] = { 0.6f, 0, 0.8f };
    EnvLightUpdate(m_light, tilted, &m_section, &m_section);
    const GrLightStateForTest fill = State(m_light->fill);
    const float *             f    = fill.vector;
    const float   dot = -(f[0] * tilted[0] + f[1] * tilted[1] + f[2] * tilted[2]);
    EXPECT_NEAR(dot, 0.5f, 3e-3f);
    EXPECT_NEAR(f[1], 0.0f, 1e-6f);
}

TEST_F(EnvLightTest, ZonesSwitchTheCurrentLighting) {
    CGrLightZone * defaultZone = State(m_light->sun).zone;
    EnvLightSetZone(m_light, 1);
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneFromHandle(m_light->zoneA));
    EnvLightSetZone(m_light, 2);
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneFromHandle(m_light->zoneB));
    EnvLightSetZone(m_light, 0);
    EXPECT_EQ(GrLightZoneGetCurrent(), defaultZone);
    EXPECT_ASSERTION(EnvLightSetZone(m_light, 3), "No valid case for switch variable 'zone'");
}

}  // namespace EnvLightTestNs
