// ZnPayloadTest: the Zones chunk read and bloated from written payloads of both stages, and every refused payload.
#include "ZonesTestFixture.h"

#include "Base/Rtl/Str.h"

#include <math.h>

using namespace ZonesTest;

namespace {

class ZnPayload : public ZonesFixture {};

ZnWZone Polygon (u32 defId, unsigned vertices, float cx, float cy, float radius) {
    ZnWZone zone;
    zone.defId = defId;
    // Clockwise, so the interior lies on the format's side.
    for (unsigned i = 0; i < vertices; ++i) {
        const double a = -6.283185307179586 * i / vertices;
        zone.vertices.push_back({ cx + radius * (float)cos(a), cy + radius * (float)sin(a) });
    }
    return zone;
}

} // namespace

TEST_F(ZnPayload, DensityZeroIsOneAndALaterDensityLeavesAMapAlone) {
    ZnSetDensity(0);
    EXPECT_EQ(ZnGetDensity(), 1u);
    ZnSetDensity(2);
    CZones * zones = Import(ZnWChunk::Small(2));
    ASSERT_NE(zones, nullptr);
    ZnSetDensity(1);
    EXPECT_EQ(zones->density, 2u);
    EXPECT_EQ(ZnGetDensity(), 1u);
}

// Above 2 the windows would outgrow the visibility grids.
TEST_F(ZnPayload, DensityAboveTwoIsHeldAtTwo) {
    ZnSetDensity(7);
    EXPECT_EQ(ZnGetDensity(), 2u);
    EXPECT_EQ(m_log.Count(L"density 7 held at 2"), 1);
}

TEST_F(ZnPayload, EmptyPayloadFailsAtTheSignature) {
    EXPECT_EQ(ZnCreateFromBloat(Params(), 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(m_log.Count(L"Zones: no signature"), 1);
    TArray<u8> out;
    EXPECT_FALSE(ZnDataBloat(Params(), 0, nullptr, &out));
    EXPECT_EQ(out.Count(), 0u);
}

TEST_F(ZnPayload, SmallChunkLoads) {
    CZones * zones = Import(ZnWChunk::Small(2));
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->pop.zones.Count(), 1u);
    const IZones::Zone * zone = zones->pop.zones[0];
    ASSERT_NE(zone->def, nullptr);
    EXPECT_EQ(zone->def->id, 1u);
    EXPECT_EQ(zone->def->refCount, 1u);
    EXPECT_EQ(zone->def->models[0].level, 1u);
    EXPECT_STREQ(zone->def->models[0].names[1], L"bush2.mdl");
    EXPECT_EQ(zone->maskRect[2], 4);
    EXPECT_EQ(zones->pop.masks.Count(), 3u);
    EXPECT_TRUE(ZnZoneContainsPoint(&zones->pop, zone, Vec2{ 400, 300 }));
}

// A list of count 0 is a valid section that keeps the list as it is.
TEST_F(ZnPayload, ModelListOfZeroChangesNothing) {
    ZnWChunk chunk = ZnWChunk::Small(2);
    CZones * zones = Import(chunk);
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->models.list.Count(), 0u);
    chunk.modelList = { { 1, 3 }, { 0, 0 } };
    zones           = Import(chunk);
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->models.list.Count(), 2u);
    EXPECT_STREQ(zones->models.list[0]->name, L"bush2.mdl");
    EXPECT_EQ(zones->models.list[0]->width, 32u);     // code 3: 8 << 2 by 8 << 1
    EXPECT_EQ(zones->models.list[0]->height, 16u);
    EXPECT_EQ(zones->models.list[1]->width, 8u);
}

TEST_F(ZnPayload, DefinitionWithoutVariantsTakesNoNames) {
    ZnWChunk chunk = ZnWChunk::Small(2);
    ZnWDef   empty;
    empty.id     = 2;
    ZnWModel none;
    none.names   = {};
    empty.models = { none };
    chunk.defs.insert(chunk.defs.begin(), empty);
    CZones * zones = Import(chunk);
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(m_log.Count(L"Zones: Zone id #2 has zero models"), 1);
    EXPECT_STREQ(zones->defs.m_defArray[1]->models[0].names[0], L"bush.mdl");
}

TEST_F(ZnPayload, AHundredVerticesLoadAHundredAndOneAreSkipped) {
    for (unsigned stage : { 1u, 2u }) {
        ZnWChunk chunk = ZnWChunk::Small(stage);
        chunk.zones    = { Polygon(1, 100, 0, 0, 500), Polygon(1, 101, 0, 0, 500), Polygon(1, 3, 1000, 0, 300) };
        chunk.masks.clear();
        CZones * zones = stage == 1 ? BloatAndImport(chunk) : Import(chunk);
        ASSERT_NE(zones, nullptr) << stage;
        ASSERT_EQ(zones->pop.zones.Count(), 2u) << stage;
        EXPECT_EQ(zones->pop.zones[0]->vertexCount, 100u);
        EXPECT_EQ(zones->pop.zones[1]->vertexCount, 3u);
        EXPECT_EQ(m_log.Count(L"Zone vertex count exceeded 100"), (int)stage) << stage;
    }
}

TEST_F(ZnPayload, AltitudeCodes) {
    const struct {
        u32   q;
        float altitude;
    } cases[] = { { 0, -25000 }, { 32768, 0 }, { 65535, 24999.237f }, { 1, -24999.237f } };
    // A float near 25,000 is good to 1/512.
    for (const auto & c : cases) {
        ZnWChunk chunk = ZnWChunk::Small(1);
        chunk.zones[0].q = c.q;
        ASSERT_NE(BloatAndImport(chunk), nullptr);
        // Bloated as dequantised, read rounded to a whole number.
        float written;
        const size_t zonesAt = m_bloated.find(std::string("\x03\x04\x00\x00\x00", 5));
        ASSERT_NE(zonesAt, std::string::npos);
        memcpy(&written, m_bloated.data() + zonesAt + 5 + 4 + 4 + 1, 4);
        EXPECT_NEAR(written, c.altitude, 0.002f) << c.q;
        EXPECT_EQ(m_made.back()->pop.zones[0]->altitude, roundf(c.altitude)) << c.q;
    }
}

// The bloater writes the zones section's length as 4, the count alone.
TEST_F(ZnPayload, BloatedZonesLengthIsFour) {
    const std::string bloated = Bloat(ZnWChunk::Small(1).Build());
    ASSERT_NE(bloated, "<failed>");
    const std::string written = ZnWChunk::Small(2).Build();
    // Everything up to the zone record is what the writer makes of it.
    const size_t at = written.find(std::string("\x03\x04\x00\x00\x00\x01\x00\x00\x00", 9));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bloated.substr(0, at + 9), written.substr(0, at + 9));
}

//============================================================================
// Refused payloads: each logged, each refused by the import and the bloat
//============================================================================
namespace {

struct BadCase {
    const char *    what;
    const wchar_t * message;
    void (*make)(ZnWChunk *);
    bool            bloatSees;      // the bloat has the facts to refuse it (no names there)
};

const BadCase s_bad[] = {
    { "repeated id", L"definition id 1 is used twice",
      [](ZnWChunk * c) { c->defs.push_back(c->defs[0]); }, true },
    { "id far above the count", L"is beyond the section's ids",
      [](ZnWChunk * c) { c->defs[0].id = 0x40000000; }, true },
    { "variants not adding up", L"variant counts do not add up",
      [](ZnWChunk * c) { c->defs[0].models[0].variantCount = 1; }, true },
    { "names run out", L"run out of model names",
      [](ZnWChunk * c) { c->keepNames = 1; }, false },
    { "scale above a half", L"scale variation outside 0 to 0.5",
      [](ZnWChunk * c) { c->defs[0].models[0].scale = 0.51f; }, true },
    { "scale not a number", L"scale variation outside 0 to 0.5",
      [](ZnWChunk * c) { c->defs[0].models[0].scale = NAN; }, true },
    { "pattern 5", L"placement pattern above 4",
      [](ZnWChunk * c) { c->defs[0].models[0].pattern = 5; }, true },
    { "257 variants", L"more than 256 variants",
      [](ZnWChunk * c) { c->defs[0].models[0].names.assign(257, u"v.mdl"); }, true },
    { "model list index past the names", L"model list index beyond the names",
      [](ZnWChunk * c) { c->modelList = { { 2, 0 } }; }, true },
    { "level-0 variant not listed", L"level-0 model the model list does not name",
      [](ZnWChunk * c) { c->defs[0].models[0].size = 3; c->modelList = { { 0, 0 } }; }, false },
    { "two vertices", L"fewer than 3 vertices",
      [](ZnWChunk * c) { c->zones[0].vertices.resize(2); }, true },
    { "vertex not a number", L"a vertex that is not a number",
      [](ZnWChunk * c) { c->zones[0].vertices[1][0] = INFINITY; }, true },
    { "missing definition", L"a zone names a missing definition",
      [](ZnWChunk * c) { c->zones[0].defId = 2; }, true },
    { "definition 0", L"a zone names a missing definition",
      [](ZnWChunk * c) { c->zones[0].defId = 0; }, true },
};

} // namespace

TEST_F(ZnPayload, BadDefinitionsListsAndZonesAreRefused) {
    for (const BadCase & bad : s_bad) {
        for (unsigned stage : { 1u, 2u }) {
            ZnWChunk chunk = ZnWChunk::Small(stage);
            bad.make(&chunk);
            const int before = m_log.Count(bad.message);
            if (stage == 1) {
                TArray<u8> out;
                out.Add(7);
                const std::string bytes = chunk.Build();
                const bool        ok    = ZnDataBloat(Params(), (unsigned)bytes.size(), bytes.data(), &out);
                if (bad.bloatSees) {
                    EXPECT_FALSE(ok) << bad.what;
                    EXPECT_EQ(out.Count(), 1u) << bad.what;   // nothing half-written is left
                }
                // What the bloat cannot see, the import right after it refuses.
                else if (ok) {
                    m_bloated.assign((const char *)out.Data() + 1, out.Count() - 1);
                    EXPECT_EQ(Import(m_bloated, chunk.Deps()), nullptr) << bad.what;
                }
            }
            else
                EXPECT_EQ(Import(chunk), nullptr) << bad.what;
            EXPECT_EQ(m_log.Count(bad.message), before + 1) << bad.what << " stage " << stage;
        }
    }
}

// Counts near 2^32 must not wrap into a short body.
TEST_F(ZnPayload, HugeCountsAreShortNotWrapped) {
    for (unsigned stage : { 1u, 2u }) {
        ZnWChunk chunk = ZnWChunk::Small(stage);
        chunk.defs[0].m = 0x20000000;      // 8 bytes each: 2^32 bytes
        EXPECT_EQ(stage == 1 ? BloatAndImport(chunk) : Import(chunk), nullptr);
        // A definition count past what its bytes could hold.
        std::string counted = ZnWChunk::Small(stage).Build();
        memset(&counted[stage == 1 ? 6 : 13], 0xFF, 4);
        if (stage == 1)
            EXPECT_EQ(Bloat(counted), "<failed>");
        else
            EXPECT_EQ(Import(counted, ZnWChunk::Small(2).Deps()), nullptr);
        chunk               = ZnWChunk::Small(stage);
        std::string bytes   = chunk.Build();
        // The zone record follows the zones section's head: the end section
        // (and, Bloated, the masks) come after it.
        ZnWChunk none       = chunk;
        none.zones.clear();
        const size_t record = none.Build().size() - 5 - (stage == 2 ? 5 + chunk.masks.size() : 0);
        // Its vertex count, after id, seed and altitude: 2^29 vertices of 8 bytes.
        const size_t at     = record + (stage == 1 ? 7 : 9);
        ASSERT_EQ(bytes[at], 4);
        bytes[at + 3]       = 0x20;
        if (stage == 1)
            EXPECT_EQ(Bloat(bytes), "<failed>");
        else
            EXPECT_EQ(Import(bytes, chunk.Deps()), nullptr);
    }
}

TEST_F(ZnPayload, MaskOutsideItsBytesIsRefused) {
    const struct {
        u32                offset;
        std::array<i32, 4> rect;
    } cases[] = {
        { 1, { 0, 0, 4, 3 } },                       // one byte past
        { 0, { 0, 0, 4, 4 } },                       // a row too many
        { 0, { 0, 0, 3, 4 } },                       // width not a multiple of 4
        { 0, { 4, 0, 0, 3 } },                       // inverted
        { 0xFFFFFFFF, { 0, 0, 4, 3 } },              // offset wrapping
        { 0, { -0x7FFFFFFF, 0, 0x7FFFFFFC, 3 } },    // width wrapping
    };
    for (const auto & c : cases) {
        ZnWChunk chunk            = ZnWChunk::Small(2);
        chunk.zones[0].maskOffset = c.offset;
        chunk.zones[0].maskRect   = c.rect;
        EXPECT_EQ(Import(chunk), nullptr) << c.offset << " " << c.rect[2];
    }
    EXPECT_EQ(m_log.Count(L"a zone mask outside the mask bytes"), 6);
}

TEST_F(ZnPayload, FramingFaultsAreRefused) {
    const std::string good = ZnWChunk::Small(2).Build();
    ZnWChunk          other = ZnWChunk::Small(2);
    other.version           = 11;
    EXPECT_EQ(Import(other), nullptr);
    other.end = false;
    other.version = 10;
    EXPECT_EQ(Import(other), nullptr);
    // Every cut short of the whole is refused, whatever section it ends in.
    for (size_t length = 1; length < good.size(); ++length)
        EXPECT_EQ(Import(good.substr(0, length), ZnWChunk::Small(2).Deps()), nullptr) << length;
    const std::string strip = ZnWChunk::Small(1).Build();
    for (size_t length = 1; length < strip.size(); ++length)
        EXPECT_EQ(Bloat(strip.substr(0, length)), "<failed>") << length;
}

//============================================================================
// Round trip: Stripped, bloated, read; the masks for the reference
//============================================================================
TEST_F(ZnPayload, RoundTripWritesTheMasksForTheReference) {
    ZnWChunk chunk;
    chunk.stage = 1;
    ZnWDef def;
    def.id = 1;
    ZnWModel grass;
    grass.size  = 4;
    grass.names = { u"grass.mdl", u"Grass.MDL", u"flower.mdl" };
    def.models  = { grass };
    chunk.defs  = { def };
    chunk.modelList = { { 0, 0 }, { 2, 5 } };
    // Polygons with no vertex on a 192-unit line: convex, concave, notched,
    // across the origin and over the map's edge.
    chunk.zones.push_back(Polygon(1, 7, 1001.5f, 517.25f, 700));
    ZnWZone notch;
    notch.vertices = { { -1500.5f, -1300.25f }, { -1500.5f, 900.75f },  { 300.5f, 900.75f },
                       { 300.5f, 20.5f },       { -900.25f, 10.5f },    { 300.5f, -1300.25f } };
    chunk.zones.push_back(notch);
    chunk.zones.push_back(Polygon(1, 3, 6000.5f, -6000.5f, 900));
    ZnWZone star;
    for (unsigned i = 0; i < 24; ++i) {
        const double a = -6.283185307179586 * i / 24;
        const float  r = (i & 1) ? 350.3f : 1100.7f;
        star.vertices.push_back({ -3000.1f + r * (float)cos(a), 2500.3f + r * (float)sin(a) });
    }
    chunk.zones.push_back(star);
    CZones * zones = BloatAndImport(chunk);
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->pop.zones.Count(), 4u);
    EXPECT_EQ(zones->models.list.Count(), 2u);
    EXPECT_EQ(zones->models.list[1]->ordinal, 2u);
    EXPECT_EQ(zones->models.list[1]->width, 64u);
    // Bloating again gives the same bytes.
    EXPECT_EQ(Bloat(chunk.Build()), m_bloated);

    FILE * out = fopen("zones-masks.txt", "w");
    ASSERT_TRUE(out);
    const MapParams params = Params();
    fprintf(out, "map %.9g %.9g %.9g %.9g\n", params.x0, params.y0, params.x1, params.y1);
    for (const ZnWZone & written : chunk.zones) {
        fprintf(out, "zone %u", (unsigned)written.vertices.size());
        for (const auto & v : written.vertices)
            fprintf(out, " %.9g %.9g", v[0], v[1]);
        fprintf(out, "\n");
    }
    for (const IZones::Zone * zone : zones->pop.zones) {
        fprintf(out, "mask %d %d %d %d", zone->maskRect[0], zone->maskRect[1], zone->maskRect[2], zone->maskRect[3]);
        for (i32 y = zone->maskRect[1]; y < zone->maskRect[3]; ++y)
            for (i32 x = zone->maskRect[0]; x < zone->maskRect[2]; ++x)
                fprintf(out, " %u", ZnZoneMaskCode(&zones->pop, zone, x, y));
        fprintf(out, "\n");
    }
    fclose(out);
}
