// GrLightTest: lights and zones through the recording back-end: light records, slot reuse, the choice of a model's lights.
#include "Engine/Gr/GrLight.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "GrTestBackend.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace GrLightTest {

using GrTestBackend::Backend;

const float kInf = __builtin_inff();

// A light record as the back-end reads it, taken apart by byte offset.
struct LightRec {
    u32   size, type, slot, lightType;
    float color[3], color2[3], vector[3], nearDist, farDist;
};

static u32 LightU32 (const u8 * at, u32 offset) {
    u32 value;
    memcpy(&value, at + offset, 4);
    return value;
}

static float LightF32 (const u8 * at, u32 offset) {
    float value;
    memcpy(&value, at + offset, 4);
    return value;
}

static std::vector<LightRec> LightRecords (const Backend & backend) {
    std::vector<LightRec> out;
    for (const GrTestBackend::Call & call : backend.calls) {
        for (const DdiCommand * command : call.Records()) {
            if (command->type != DDI_CMD_SET_LIGHT)
                continue;
            const u8 * at = (const u8 *)command;
            LightRec   rec;
            rec.size      = LightU32(at, 0);
            rec.type      = LightU32(at, 4);
            rec.slot      = LightU32(at, 8);
            rec.lightType = LightU32(at, 12);
            for (u32 i = 0; i < 3; ++i) {
                rec.color[i]  = LightF32(at, 16 + 4 * i);
                rec.color2[i] = LightF32(at, 28 + 4 * i);
                rec.vector[i] = LightF32(at, 40 + 4 * i);
            }
            rec.nearDist = LightF32(at, 52);
            rec.farDist  = LightF32(at, 56);
            out.push_back(rec);
        }
    }
    return out;
}

static GrBound LightBound (float x, float y, float z, float extent) {
    GrBound bound;
    bound.centre         = {x, y, z};
    bound.m_boxExtent    = {extent, extent, extent};
    bound.m_sphereRadius = extent * sqrtf(3.0f);
    return bound;
}

class LightFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        m_ptr = GrDeviceLookup(m_device);
        GrLightForgetSlots();
        Sent();
    }
    void TearDown () override {
        for (HGrLight light : m_lights)
            GrLightClose(light);
        for (HGrLightZone zone : m_zones)
            GrLightZoneClose(zone);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }

    HGrLight Light (HGrLightZone zone, u32 type, u32 color, float intensity = 1.0f) {
        HGrLight light = GrLightCreateInZone(zone, type, &color, intensity);
        m_lights.push_back(light);
        return light;
    }
    HGrLight Omni (HGrLightZone zone, u32 color, float x, float y, float z, float nearDist, float farDist) {
        HGrLight light  = Light(zone, GR_LIGHT_OMNI, color, 255.0f);
        float    pos[3] = {x, y, z};
        GrLightSetPosition(light, pos, false);
        GrLightSetRange(light, nearDist, farDist);
        return light;
    }
    HGrLightZone Zone (u32 flags) {
        m_zones.push_back(GrLightZoneCreate(flags));
        return m_zones.back();
    }
    // Sends the queues and answers the light records they carried.
    std::vector<LightRec> Sent () {
        m_backend.Clear();
        GrDeviceFlushQueues(m_ptr);
        return LightRecords(m_backend);
    }
    bool Select (HGrLightZone zone, HGrLightZone second, const GrBound & bound, bool allowOmni, u32 * lightMask,
                 u32 * usedMask) {
        return GrLightSelectForModel(m_ptr->m_id, zone ? IGrLightZoneFromHandle(zone) : nullptr,
                                     second ? IGrLightZoneFromHandle(second) : nullptr, &bound, allowOmni, lightMask,
                                     usedMask);
    }

    Backend                   m_backend;
    HGrDevice                 m_device = nullptr;
    CGrDevice *               m_ptr    = nullptr;
    std::vector<HGrLight>     m_lights;
    std::vector<HGrLightZone> m_zones;
};

//============================================================================
// The light record
//============================================================================
TEST_F(LightFixture, LightRecordCarriesEveryFieldAtItsOffset) {
    HGrLightZone zone = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    // Memory order of the ARGB value: blue 0x20, green 0x40, red 0xFF; alpha ignored.
    HGrLight sun    = Light(zone, GR_LIGHT_DIRECTIONAL, 0x80FF4020u, 2.0f);
    u32      second = 0x00102030u;
    GrLightSetDualColor(sun, &second, 0.5f);
    float dir[3] = {3, 0, -4};
    GrLightSetDirection(sun, dir, false);
    HGrLight lamp = Omni(zone, 0xFF0000FFu, 10, 20, 30, kInf, kInf);

    GrBound bound = LightBound(0, 0, 0, 1);
    u32     mask = 0, used = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask, &used));
    std::vector<LightRec> recs = Sent();
    ASSERT_EQ(recs.size(), 2u);
    // The directional light leads the zone's list.
    const LightRec & a = recs[0];
    EXPECT_EQ(a.size, DdiRecordSize(60));
    EXPECT_EQ(a.type, 29u);
    EXPECT_EQ(a.lightType, 0u);
    EXPECT_FLOAT_EQ(a.color[0], 0x20 * 2.0f / 255);
    EXPECT_FLOAT_EQ(a.color[1], 0x40 * 2.0f / 255);
    EXPECT_FLOAT_EQ(a.color[2], 0xFF * 2.0f / 255);
    EXPECT_FLOAT_EQ(a.color2[0], 0x30 * 0.5f / 255);
    EXPECT_FLOAT_EQ(a.color2[1], 0x20 * 0.5f / 255);
    EXPECT_FLOAT_EQ(a.color2[2], 0x10 * 0.5f / 255);
    EXPECT_FLOAT_EQ(a.vector[0], 0.6f);
    EXPECT_FLOAT_EQ(a.vector[1], 0.0f);
    EXPECT_FLOAT_EQ(a.vector[2], -0.8f);
    EXPECT_EQ(a.nearDist, kInf);
    EXPECT_EQ(a.farDist, kInf);

    const LightRec & b = recs[1];
    EXPECT_EQ(b.type, 29u);
    EXPECT_EQ(b.lightType, 1u);
    EXPECT_FLOAT_EQ(b.color[0], 255.0f);
    EXPECT_FLOAT_EQ(b.color[1], 0.0f);
    EXPECT_FLOAT_EQ(b.color[2], 0.0f);
    EXPECT_FLOAT_EQ(b.color2[0], 0.0f);
    EXPECT_FLOAT_EQ(b.vector[0], 10.0f);
    EXPECT_FLOAT_EQ(b.vector[1], 20.0f);
    EXPECT_FLOAT_EQ(b.vector[2], 30.0f);
    EXPECT_EQ(b.nearDist, kInf);
    EXPECT_EQ(b.farDist, kInf);

    EXPECT_NE(a.slot, b.slot);
    EXPECT_LT(a.slot, 32u);
    EXPECT_LT(b.slot, 32u);
    EXPECT_EQ(mask, (1u << a.slot) | (1u << b.slot));
    EXPECT_EQ(used, mask);
    (void)lamp;
}

//============================================================================
// Slots
//============================================================================
TEST_F(LightFixture, LoadedLightKeepsItsSlotWithoutResend) {
    HGrLightZone zone  = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    HGrLight     lamp  = Omni(zone, 0xFF808080u, 0, 0, 0, 5, 50);
    GrBound      bound = LightBound(1, 1, 1, 2);

    u32 mask1 = 0, used = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask1, &used));
    // A second model of the same batch, and a model of a later batch.
    u32 mask2 = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask2, &used));
    std::vector<LightRec> recs = Sent();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(mask1, 1u << recs[0].slot);
    EXPECT_EQ(mask2, mask1);
    u32 mask3 = 0, used3 = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask3, &used3));
    EXPECT_EQ(mask3, mask1);
    EXPECT_TRUE(Sent().empty());

    // Setting what it already has changes nothing.
    float pos[3] = {0, 0, 0};
    GrLightSetPosition(lamp, pos, false);
    GrLightSetRange(lamp, 5, 50);
    used3 = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask3, &used3));
    EXPECT_TRUE(Sent().empty());

    // A change sends the light again, into the slot it had.
    u32 color = 0xFF00FF00u;
    GrLightSetColor(lamp, &color, 1.0f);
    used3 = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask3, &used3));
    recs = Sent();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(mask3, mask1);
    EXPECT_FLOAT_EQ(recs[0].color[1], 1.0f);

    // Forgotten slots are sent again: the device forgets them at each new sub-frame, at a target change and
    // before a read-back, whatever the back-end did in between.
    struct Forget {
        const char * name;
        void (*run)(HGrDevice device);
    } forgets[] = {
        { "forgotten", [](HGrDevice) { GrLightForgetSlots(); } },
        { "new sub-frame", [](HGrDevice device) { GrDeviceOpenFrame(GrDeviceLookup(device)); } },
        { "target change", [](HGrDevice device) { GrDeviceSetRenderTarget(device, nullptr, true, nullptr); } },
        { "read-back", [](HGrDevice device) {
              u32     pixel = 0;
              Coord2u dims  = { 1, 1 };
              GrDeviceReadPixels(device, GR_FORMAT_ARGB8888, &dims, &pixel);
          } },
    };
    for (const Forget & forget : forgets) {
        SCOPED_TRACE(forget.name);
        Sent();
        forget.run(m_device);
        used3 = 0;
        ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask3, &used3));
        EXPECT_EQ(Sent().size(), 1u);
    }
}

TEST_F(LightFixture, FullUsedMaskAnswersFalse) {
    HGrLightZone zone  = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    Light(zone, GR_LIGHT_DIRECTIONAL, 0xFFFFFFFFu);
    GrBound bound = LightBound(0, 0, 0, 1);

    u32 mask = 0xDEADBEEFu, used = 0xFFFFFFFFu;
    EXPECT_FALSE(Select(zone, nullptr, bound, true, &mask, &used));
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(used, 0xFFFFFFFFu);
    EXPECT_TRUE(Sent().empty());

    // Loaded, the light needs no free slot.
    used = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask, &used));
    Sent();
    u32 loaded = mask;
    used       = 0xFFFFFFFFu;
    EXPECT_TRUE(Select(zone, nullptr, bound, true, &mask, &used));
    EXPECT_EQ(mask, loaded);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LightFixture, ThirtyThirdLightOfABatchAnswersFalse) {
    HGrLightZone zone = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    for (u32 i = 0; i < 33; ++i)
        Light(zone, GR_LIGHT_DIRECTIONAL, 0xFF000000u | i);
    GrBound bound = LightBound(0, 0, 0, 1);
    u32     mask = 0, used = 0;
    EXPECT_FALSE(Select(zone, nullptr, bound, true, &mask, &used));
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(used, 0xFFFFFFFFu);
    std::vector<LightRec> recs = Sent();
    ASSERT_EQ(recs.size(), 32u);
    std::set<u32> slots;
    for (const LightRec & rec : recs)
        slots.insert(rec.slot);
    EXPECT_EQ(slots.size(), 32u);

    // A new batch meets the 32 loaded lights first: they keep their slots,
    // so the 33rd finds none again.
    mask = used = 0;
    GrBound one = LightBound(0, 0, 0, 1);
    EXPECT_FALSE(Select(zone, nullptr, one, true, &mask, &used));
}

TEST_F(LightFixture, SettersOfTheWrongKindAndBadTypesAssert) {
    HGrLightZone zone = Zone(0);
    HGrLight     sun  = Light(zone, GR_LIGHT_DIRECTIONAL, 0xFFFFFFFFu);
    float        pos[3] = {0, 0, 0};
    EXPECT_ASSERTION(GrLightSetPosition(sun, pos, false), "m_type != GR_LIGHT_DIRECTIONAL");
    EXPECT_ASSERTION(GrLightSetRange(sun, 1, 2), "m_type != GR_LIGHT_DIRECTIONAL");
    HGrLight lamp = Light(zone, GR_LIGHT_OMNI, 0xFFFFFFFFu);
    EXPECT_ASSERTION(GrLightSetDirection(lamp, pos, false), "m_type == GR_LIGHT_DIRECTIONAL");
    u32 color = 0;
    EXPECT_ASSERTION(GrLightCreateInZone(zone, GR_LIGHTTYPES, &color, 1), "type < GR_LIGHTTYPES");
}

//============================================================================
// Which lights a model gets
//============================================================================
// A light of a table case: where it is and how far it reaches.
struct LightDesc {
    u32   zone;       // 0: the model's zone, 1: the second zone, 2: the default zone
    u32   type;
    float x, nearDist, farDist;
};

struct LightCase {
    const char *           name;
    u32                    modelZoneFlags;
    bool                   hasModelZone;
    bool                   hasSecondZone;
    bool                   allowOmni;
    std::vector<LightDesc> lights;
};

// Independent rule: a light is chosen when its zone is consulted, it reaches
// the bound (unattenuated, or its cube overlaps the bound's box on every axis
// with room to spare) and, for a point light, point lights are allowed.
static bool LightExpectChosen (const LightCase & c, const LightDesc & d, const GrBound & bound) {
    if (d.zone == 2 && c.hasModelZone && (c.modelZoneFlags & GR_LIGHT_ZONE_EXCLUSIVE))
        return false;
    if (d.type == GR_LIGHT_OMNI && !c.allowOmni)
        return false;
    if (d.nearDist == kInf)
        return true;
    // Lights lie on the x axis; the bound is centred at the origin.
    float gap = fabsf(d.x) - bound.m_boxExtent.x;
    return gap < d.farDist;
}

TEST_F(LightFixture, ChoiceFollowsZonesReachAndKind) {
    const std::vector<LightCase> cases = {
        {"exclusive zone alone", GR_LIGHT_ZONE_EXCLUSIVE, true, false, true,
         {{0, GR_LIGHT_DIRECTIONAL, 0, kInf, kInf}, {2, GR_LIGHT_DIRECTIONAL, 0, kInf, kInf}}},
        {"open zone adds the default zone", 0, true, false, true,
         {{0, GR_LIGHT_DIRECTIONAL, 0, kInf, kInf}, {2, GR_LIGHT_DIRECTIONAL, 0, kInf, kInf},
          {2, GR_LIGHT_OMNI, 100, kInf, kInf}}},
        {"second zone with an exclusive zone", GR_LIGHT_ZONE_EXCLUSIVE, true, true, true,
         {{1, GR_LIGHT_DIRECTIONAL, 0, kInf, kInf}, {0, GR_LIGHT_OMNI, 3, 1, 5}, {2, GR_LIGHT_OMNI, 0, kInf, kInf}}},
        {"point lights refused", 0, true, true, false,
         {{0, GR_LIGHT_OMNI, 0, kInf, kInf}, {1, GR_LIGHT_OMNI, 1, 1, 10}, {0, GR_LIGHT_DIRECTIONAL, 0, kInf, kInf},
          {2, GR_LIGHT_OMNI, 0, kInf, kInf}}},
        {"reach by range", GR_LIGHT_ZONE_EXCLUSIVE, true, false, true,
         {{0, GR_LIGHT_OMNI, 10, 1, 9.5f}, {0, GR_LIGHT_OMNI, 10, 1, 8.5f}, {0, GR_LIGHT_OMNI, -10, 1, 9.5f},
          {0, GR_LIGHT_OMNI, -12, 1, 10.5f}, {0, GR_LIGHT_OMNI, 1000, kInf, 1}, {0, GR_LIGHT_OMNI, 50, 1, kInf}}},
        {"no zone at all but the current", 0, false, false, true,
         {{2, GR_LIGHT_DIRECTIONAL, 0, kInf, kInf}, {2, GR_LIGHT_OMNI, 5, 1, 2}}},
    };
    GrBound bound = LightBound(0, 0, 0, 1);
    for (const LightCase & c : cases) {
        SCOPED_TRACE(c.name);
        HGrLightZone zones[3] = {c.hasModelZone ? Zone(c.modelZoneFlags) : nullptr,
                                 c.hasSecondZone ? Zone(GR_LIGHT_ZONE_EXCLUSIVE) : nullptr, nullptr};
        GrLightZoneResetCurrent();
        std::map<u32, bool> expected;   // by the blue byte of the colour
        std::vector<HGrLight> made;
        for (u32 i = 0; i < c.lights.size(); ++i) {
            const LightDesc & d     = c.lights[i];
            u32               color = 0xFF000000u | (i + 1);
            HGrLight          light;
            if (d.zone == 2)
                light = GrLightCreate(d.type, &color, 255.0f);
            else
                light = GrLightCreateInZone(zones[d.zone], d.type, &color, 255.0f);
            made.push_back(light);
            if (d.type == GR_LIGHT_OMNI) {
                float pos[3] = {d.x, 0, 0};
                GrLightSetPosition(light, pos, false);
                GrLightSetRange(light, d.nearDist, d.farDist);
            }
            expected[i + 1] = LightExpectChosen(c, d, bound);
        }
        GrLightZoneResetCurrent();
        GrLightForgetSlots();
        Sent();
        u32 mask = 0, used = 0;
        EXPECT_TRUE(Select(zones[0], zones[1], bound, c.allowOmni, &mask, &used));
        std::vector<LightRec> recs = Sent();
        std::set<u32>         got;
        u32                   gotMask = 0;
        for (const LightRec & rec : recs) {
            got.insert((u32)lroundf(rec.color[0]));
            gotMask |= 1u << rec.slot;
        }
        for (const auto & e : expected)
            EXPECT_EQ(got.count(e.first) != 0, e.second) << "light " << e.first;
        EXPECT_EQ(mask, gotMask);
        EXPECT_EQ(used, gotMask);
        for (HGrLight light : made)
            GrLightClose(light);
        for (HGrLightZone zone : zones)
            if (zone) {
                GrLightZoneClose(zone);
                m_zones.pop_back();
            }
    }
}

TEST_F(LightFixture, NoModelZoneAndNoCurrentZoneChoosesNothing) {
    // Closing the default zone's last light ends it; nothing is current then.
    u32      color = 0xFFFFFFFFu;
    HGrLight light = GrLightCreate(GR_LIGHT_DIRECTIONAL, &color, 1);
    GrLightZoneResetCurrent();
    GrLightClose(light);
    GrBound bound = LightBound(0, 0, 0, 1);
    u32     mask = 5, used = 0;
    EXPECT_TRUE(Select(nullptr, nullptr, bound, true, &mask, &used));
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LightFixture, ClosedCurrentZoneLivesWhileLightsReferToIt) {
    u32          color = 0xFFFFFFFFu;
    HGrLight     base  = GrLightCreate(GR_LIGHT_DIRECTIONAL, &color, 1);
    HGrLightZone zone  = GrLightZoneCreate(0);
    HGrLight     light = GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, &color, 2);
    GrLightZoneSetCurrent(zone);
    CGrLightZone * ptr = IGrLightZoneFromHandle(zone);
    GrLightZoneClose(zone);
    EXPECT_EQ(GrLightZoneGetCurrent(), ptr);
    GrBound bound = LightBound(0, 0, 0, 1);
    u32     mask = 0, used = 0;
    EXPECT_TRUE(Select(nullptr, nullptr, bound, true, &mask, &used));
    EXPECT_EQ(Sent().size(), 2u);   // its light and the default zone's
    GrLightClose(light);
    // Destroyed now: the default zone is current again.
    CGrLightZone * current = GrLightZoneGetCurrent();
    EXPECT_NE(current, ptr);
    GrLightZoneAddRef(current);
    mask = used = 0;
    GrLightForgetSlots();
    EXPECT_TRUE(Select(nullptr, nullptr, bound, true, &mask, &used));
    EXPECT_EQ(Sent().size(), 1u);
    GrLightClose(base);
    GrLightZoneRelease(current);
}

//============================================================================
// Point lights in a zone's partition
//============================================================================
// The grid: 16 x 16 cells of 2 tiles (192 units) from the origin.
const float kLightGrid[4] = {0, 0, 16 * 192.0f, 16 * 192.0f};

struct LightLamp {
    HGrLight light;
    float    x, y, farDist;
};

// Positions are either inside the bound's box (the light surely reaches it)
// or far enough that neither the cube nor any shared cell can make it reach.
static bool LightLampReaches (const LightLamp & lamp, const GrBound & bound) {
    if (lamp.farDist == kInf)
        return true;
    return fabsf(lamp.x - bound.centre.x) < bound.m_boxExtent.x && fabsf(lamp.y - bound.centre.y) < bound.m_boxExtent.y;
}

TEST_F(LightFixture, PartitionFollowsMovesAndRangesOfPointLights) {
    HGrLightZone zone = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    GrLightZoneUpdate(zone, kLightGrid, 2);
    std::mt19937 rng(24);
    std::uniform_real_distribution<float> coord(0, 16 * 192.0f);
    std::uniform_real_distribution<float> range(20, 400);

    const u32              kLamps = 12;
    std::vector<LightLamp> lamps;
    for (u32 i = 0; i < kLamps; ++i) {
        HGrLight light = Light(zone, GR_LIGHT_OMNI, 0xFF000000u | (i + 1), 255.0f);
        lamps.push_back({light, 0, 0, kInf});
    }

    for (u32 step = 0; step < 60; ++step) {
        GrBound bound = LightBound(coord(rng), coord(rng), 0, 150);
        for (LightLamp & lamp : lamps) {
            u32 kind = rng() % 4;
            // Near and inside the bound, well away from it, or unattenuated.
            lamp.farDist = kind == 3 ? kInf : range(rng);
            if (kind == 0) {
                lamp.x = bound.centre.x + (coord(rng) / (16 * 192.0f) - 0.5f) * 200;
                lamp.y = bound.centre.y + (coord(rng) / (16 * 192.0f) - 0.5f) * 200;
            }
            else if (lamp.farDist == kInf) {
                lamp.x = coord(rng);
                lamp.y = coord(rng);
            }
            else {
                do {
                    lamp.x = coord(rng);
                    lamp.y = coord(rng);
                } while (fabsf(lamp.x - bound.centre.x) < lamp.farDist + 150 * 1.8f + 2 * 192
                         && fabsf(lamp.y - bound.centre.y) < lamp.farDist + 150 * 1.8f + 2 * 192);
            }
            float pos[3] = {lamp.x, lamp.y, 0};
            GrLightSetPosition(lamp.light, pos, false);
            GrLightSetRange(lamp.light, 1, lamp.farDist);
        }
        GrLightForgetSlots();
        Sent();
        u32 mask = 0, used = 0;
        ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask, &used));
        std::set<u32> got;
        for (const LightRec & rec : Sent())
            EXPECT_TRUE(got.insert((u32)lroundf(rec.color[0])).second) << "a light sent twice";
        for (u32 i = 0; i < kLamps; ++i)
            EXPECT_EQ(got.count(i + 1) != 0, LightLampReaches(lamps[i], bound)) << "step " << step << " light " << i;

        // Without point lights allowed none is chosen.
        mask = used = 0;
        ASSERT_TRUE(Select(zone, nullptr, bound, false, &mask, &used));
        EXPECT_EQ(mask, 0u);
    }

    // A deactivated light leaves the partition; activated it is back.
    GrBound bound = LightBound(lamps[0].x, lamps[0].y, 0, 150);
    GrLightDeactivate(lamps[0].light);
    GrLightForgetSlots();
    Sent();
    u32 mask = 0, used = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask, &used));
    std::set<u32> got;
    for (const LightRec & rec : Sent())
        got.insert((u32)lroundf(rec.color[0]));
    EXPECT_EQ(got.count(1), 0u);
    GrLightActivate(lamps[0].light);
    mask = used = 0;
    ASSERT_TRUE(Select(zone, nullptr, bound, true, &mask, &used));
    got.clear();
    for (const LightRec & rec : Sent())
        got.insert((u32)lroundf(rec.color[0]));
    EXPECT_EQ(got.count(1), 1u);
}

TEST_F(LightFixture, ZoneUpdateAndDuplicateKeepEveryLight) {
    HGrLightZone zone = Zone(0);
    Light(zone, GR_LIGHT_DIRECTIONAL, 0xFF000001u, 255.0f);
    Omni(zone, 0xFF000002u, 500, 500, 0, 1, 100);
    Omni(zone, 0xFF000003u, 2000, 2000, 0, 1, 100);
    Omni(zone, 0xFF000004u, 2000, 2000, 0, kInf, kInf);
    // The partition comes after the lights: the finite ones move into it.
    GrLightZoneUpdate(zone, kLightGrid, 4);
    CGrLightZone * copy = GrLightZoneDuplicate(IGrLightZoneFromHandle(zone));

    struct {
        float x, y;
        std::set<u32> lights;
    } probes[] = {{500, 500, {1, 2, 4}}, {2000, 2000, {1, 3, 4}}, {1200, 1200, {1, 4}}};
    for (CGrLightZone * which : {IGrLightZoneFromHandle(zone), copy}) {
        for (const auto & probe : probes) {
            GrBound bound = LightBound(probe.x, probe.y, 0, 20);
            GrLightForgetSlots();
            Sent();
            u32 mask = 0, used = 0;
            ASSERT_TRUE(GrLightSelectForModel(m_ptr->m_id, which, nullptr, &bound, true, &mask, &used));
            std::set<u32> got;
            for (const LightRec & rec : Sent())
                got.insert((u32)lroundf(rec.color[0]));
            EXPECT_EQ(got, probe.lights);
        }
    }
    GrLightZoneRelease(copy);
}

} // namespace GrLightTest
