// MapSoundTest: the Sound chunk import and the per-frame mix of ambient sounds and music, heard on the sound engine's recording device.
#include "Engine/Map/Sound/MapSoundInt.h"
#include "Engine/Sound/SndInt.h"
#include "Engine/Sound/SndRecordDevice.h"

#include "Base/Rtl/Str.h"
#include "SoundChunkWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <math.h>
#include <string>

namespace MapSoundTestNs {

static const std::u16string kDeps = SndWDeps({ u"wind.wav", u"theme.mp3", u"birds.wav", u"march.mp3", u"sea.wav",
                                               u"owls.wav", u"drums.wav" });
enum { WIND, THEME, BIRDS, MARCH, SEA, OWLS, DRUMS };

static MapSound * Import (const std::string & chunk, const std::u16string & deps = kDeps) {
    return MapSoundImport((unsigned)chunk.size(), chunk.data(), (const wchar_t *)deps.c_str());
}

// What the device was asked, read back per sound: its file, flags, the
// volume the map gave its handle, and whether the engine let it go.
struct Heard {
    std::wstring              path;
    u32                       flags   = 0;
    float                     volume  = -1.0f;   // the handle's volume, -1 none
    bool                      stopped = false;
    const SndRecord::Buffer * buffer  = nullptr;
};

static SndRecord::Engine s_engine;

static std::map<unsigned, Heard> Calls () {
    std::map<unsigned, Heard> heard;
    for (const SndRecord::Buffer * b : s_engine.device.Played()) {
        Heard & h = heard[b->id];
        h.buffer  = b;
        h.path.assign(b->name.begin(), b->name.end());
        h.flags = b->params.flags & ~SndRecord::ENGINE_FLAGS;
        if (b->volume != 1) {
            const i32 handleMb = b->volume - SndGetTypeVolumeMb(b->params.flags & SND_FLAG_TYPE_MASK);
            h.volume           = SndMbToVolume(handleMb);
        }
        // A sound the engine let go is released, or held by its fade.
        h.stopped = b->released || b->fades;
    }
    return heard;
}

// The live sound of a name (started, not stopped), or null.
static const Heard * Playing (const std::map<unsigned, Heard> & heard, const wchar_t * path) {
    for (const auto & [id, h] : heard)
        if (h.path == path && !h.stopped)
            return &h;
    return nullptr;
}

// The fade a stopped sound went out with: halfway through it the device has
// its level less half (602 mB).
static void ExpectFade (const Heard & h, u32 fadeMs) {
    ASSERT_TRUE(h.buffer && h.stopped);
    const i32 from = h.buffer->volume;
    SndRecord::ClockMs() += fadeMs / 2;
    SndDecodeRunPassForTest();
    EXPECT_EQ(h.buffer->volume, from + SndVolumeToMb(0.5f)) << "a fade of " << fadeMs << " ms";
}

class MapSoundTest : public ::testing::Test {
protected:
    void SetUp () override {
        s_engine.Start(L"MapSoundTest");
        GetCurrentDirectoryW(MAX_PATH, m_workFolder);
        SetCurrentDirectoryW(s_engine.Folder().c_str());
        for (const char * name : { "wind.wav", "theme.mp3", "birds.wav", "march.mp3", "sea.wav", "owls.wav", "drums.wav" })
            s_engine.WriteSound(std::wstring(name, name + strlen(name)), name);
    }
    void TearDown () override {
        if (m_sound)
            MapSoundFree(m_sound);
        s_engine.Stop();
        SetCurrentDirectoryW(m_workFolder);
        for (const char16_t * name : { u"wind.wav", u"theme.mp3", u"birds.wav", u"march.mp3", u"sea.wav" })
            EXPECT_EQ(MapSoundNameRefsForTest((const wchar_t *)name), 0u);
    }
    void Load (const std::string & chunk) {
        m_sound = Import(chunk);
        ASSERT_NE(m_sound, nullptr);
    }
    void Frame (float x, float y) {
        MapSoundUpdate(m_sound, Vec3{ x, y, 0 });
    }
    MapSound * m_sound = nullptr;
    wchar_t    m_workFolder[MAX_PATH];
};

//============================================================================
// Import
//============================================================================
TEST_F(MapSoundTest, ImportKeepsNamesAndSquaredRadii) {
    Load(SndWChunk(WIND, THEME, { { BIRDS, MARCH, -100, 250, 10, 40, 20 }, { SNDW_NONE, SNDW_NONE, 5, 6, 1, 1, 1 } }));
    EXPECT_STREQ(m_sound->defaults.ambientName, L"wind.wav");
    EXPECT_STREQ(m_sound->defaults.musicName, L"theme.mp3");
    ASSERT_EQ(m_sound->sources.Count(), 2u);
    const MapSoundSource & s = m_sound->sources[0];
    EXPECT_STREQ(s.ambientName, L"birds.wav");
    EXPECT_STREQ(s.musicName, L"march.mp3");
    EXPECT_EQ(s.x, -100.0f);
    EXPECT_EQ(s.y, 250.0f);
    EXPECT_EQ(s.innerSq, 100.0f);
    EXPECT_EQ(s.middleSq, 400.0f);
    EXPECT_EQ(s.outerSq, 1600.0f);
    EXPECT_EQ(m_sound->sources[1].ambientName, nullptr);
    EXPECT_EQ(m_sound->sources[1].musicName, nullptr);
    EXPECT_EQ(m_sound->ambientChannel.enabled, 1u);
    EXPECT_EQ(m_sound->musicChannel.enabled, 1u);
}

TEST_F(MapSoundTest, NamesAreSharedAndCountedAcrossSources) {
    Load(SndWChunk(SNDW_NONE, SNDW_NONE, { { SEA, SNDW_NONE, 0, 0, 1, 3, 2 }, { SEA, SEA, 9, 9, 1, 3, 2 } }));
    EXPECT_EQ(m_sound->sources[0].ambientName, m_sound->sources[1].ambientName);
    EXPECT_EQ(m_sound->sources[1].ambientName, m_sound->sources[1].musicName);
    EXPECT_EQ(MapSoundNameRefsForTest(L"SEA.WAV"), 3u);
}

TEST_F(MapSoundTest, SourcesWithoutInnerRadiusOrMiddleOutsideAreSkipped) {
    Load(SndWChunk(SNDW_NONE, SNDW_NONE,
                   { { BIRDS, SNDW_NONE, 1, 0, 0, 30, 20 },      // no inner radius
                     { BIRDS, SNDW_NONE, 2, 0, 10, 30, 5 },      // middle below inner
                     { BIRDS, SNDW_NONE, 3, 0, 10, 30, 31 },     // middle beyond outer
                     { BIRDS, SNDW_NONE, 4, 0, 10, 30, 10 },     // middle on inner: kept
                     { BIRDS, SNDW_NONE, 5, 0, 10, 30, 30 } })); // middle on outer: kept
    ASSERT_EQ(m_sound->sources.Count(), 2u);
    EXPECT_EQ(m_sound->sources[0].x, 4.0f);
    EXPECT_EQ(m_sound->sources[1].x, 5.0f);
    EXPECT_EQ(MapSoundNameRefsForTest(L"birds.wav"), 2u);
}

TEST_F(MapSoundTest, DamagedChunksAreRefusedAndLeaveNoNames) {
    const std::vector<SndWSource> one = { { BIRDS, MARCH, 0, 0, 1, 3, 2 } };
    std::string noDefaultsTag = SndWChunk(WIND, THEME, one);
    noDefaultsTag[8] = 7;
    std::string noSourcesTag = SndWChunk(WIND, THEME, one);
    noSourcesTag[13] = 0;
    const std::string whole = SndWChunk(WIND, THEME, one);
    const struct {
        const char * what;
        std::string  chunk;
    } cases[] = {
        { "empty", "" },
        { "signature", SndWChunk(WIND, THEME, one, -1, "mnsd") },
        { "version", SndWChunk(WIND, THEME, one, -1, "dnsm", 3) },
        { "defaults tag", noDefaultsTag },
        { "sources tag", noSourcesTag },
        { "no end tag", SndWChunk(WIND, THEME, one, -1, "dnsm", 2, false) },
        { "count past the bytes", SndWChunk(WIND, THEME, one, 2) },
        { "huge count", SndWChunk(WIND, THEME, one, 0xFFFF) },
        { "cut in the defaults", whole.substr(0, 11) },
        { "cut in a source", whole.substr(0, 30) },
        { "default name past the list", SndWChunk(7, THEME, one) },
        { "music name past the list", SndWChunk(WIND, THEME, { { BIRDS, 7, 0, 0, 1, 3, 2 } }) },
        { "ambient name past the list", SndWChunk(WIND, THEME, { { 100, MARCH, 0, 0, 1, 3, 2 } }) },
    };
    for (const auto & c : cases) {
        CTestLogCapture log;
        EXPECT_EQ(Import(c.chunk), nullptr) << c.what;
    }
    // A name index is counted in the list it is given: an empty list has none.
    EXPECT_EQ(Import(SndWChunk(0, SNDW_NONE, {}), SndWDeps({})), nullptr);
    EXPECT_EQ(MapSoundNameRefsForTest(L"wind.wav"), 0u);
    EXPECT_EQ(MapSoundNameRefsForTest(L"birds.wav"), 0u);
}

TEST_F(MapSoundTest, ImportWithoutDependencyListTakesNoNames) {
    const std::string chunk = SndWChunk(SNDW_NONE, SNDW_NONE, { { SNDW_NONE, SNDW_NONE, 0, 0, 1, 3, 2 } });
    m_sound = MapSoundImport((unsigned)chunk.size(), chunk.data(), nullptr);
    ASSERT_NE(m_sound, nullptr);
    EXPECT_EQ(m_sound->sources.Count(), 1u);
}

//============================================================================
// The mix
//============================================================================
TEST_F(MapSoundTest, OutsideEverySourceBothDefaultsPlayAtFull) {
    Load(SndWChunk(WIND, THEME, { { BIRDS, MARCH, 0, 0, 10, 40, 20 } }));
    Frame(1000, 1000);
    const auto heard = Calls();
    const Heard * wind  = Playing(heard, L"wind.wav");
    const Heard * theme = Playing(heard, L"theme.mp3");
    ASSERT_TRUE(wind && theme);
    EXPECT_EQ(wind->flags, 0u);
    EXPECT_EQ(theme->flags, 3u);
    EXPECT_EQ(wind->volume, 1.0f);
    EXPECT_EQ(theme->volume, 1.0f);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(MapSoundTest, HalfwayFromMiddleToOuterPlaysTheDefaultMusicAtHalf) {
    // middle 20 (400), outer 40 (1600): squared distance 1000 is halfway.
    Load(SndWChunk(SNDW_NONE, THEME, { { SNDW_NONE, MARCH, 0, 0, 10, 40, 20 } }));
    Frame(sqrtf(1000.0f), 0);
    const auto heard = Calls();
    const Heard * theme = Playing(heard, L"theme.mp3");
    ASSERT_TRUE(theme);
    EXPECT_NEAR(theme->volume, 0.5f, 1e-3f);
    EXPECT_EQ(Playing(heard, L"march.mp3"), nullptr);
}

TEST_F(MapSoundTest, MusicOfTheInnermostZoneThenTheNearestThenTheLater) {
    // Source 0: listener in its middle zone and near its centre; source 1:
    // in its inner zone though farther; source 2 equals source 1 in zone
    // and distance and comes later.
    Load(SndWChunk(SNDW_NONE, THEME, { { SNDW_NONE, MARCH, 5, 0, 1, 50, 40 },
                                       { SNDW_NONE, DRUMS, 20, 0, 30, 50, 40 },
                                       { SNDW_NONE, OWLS, -20, 0, 30, 50, 40 } }));
    Frame(0, 0);
    auto heard = Calls();
    ASSERT_TRUE(Playing(heard, L"owls.wav"));
    EXPECT_EQ(Playing(heard, L"owls.wav")->volume, 1.0f);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(MapSoundTest, MusicBetweenInnerAndMiddleFadesWithTheSquaredDistance) {
    // inner 10 (100), middle 20 (400): squared distance 325 gives 0.25.
    Load(SndWChunk(SNDW_NONE, THEME, { { SNDW_NONE, MARCH, 0, 0, 10, 40, 20 } }));
    Frame(sqrtf(325.0f), 0);
    const auto heard = Calls();
    ASSERT_TRUE(Playing(heard, L"march.mp3"));
    EXPECT_NEAR(Playing(heard, L"march.mp3")->volume, 0.25f, 1e-3f);
    EXPECT_EQ(Playing(heard, L"theme.mp3"), nullptr);
}

TEST_F(MapSoundTest, TwoSourcesAtEightTenthsShareTheVolumeAndSilenceTheDefault) {
    // inner 10 (100), outer 30 (900): squared distance 260 gives 0.8 for both.
    Load(SndWChunk(WIND, SNDW_NONE, { { BIRDS, SNDW_NONE, 0, 0, 10, 30, 20 },
                                      { SEA, SNDW_NONE, 0, 0, 10, 30, 20 } }));
    Frame(sqrtf(260.0f), 0);
    const auto heard = Calls();
    ASSERT_TRUE(Playing(heard, L"birds.wav") && Playing(heard, L"sea.wav"));
    EXPECT_NEAR(m_sound->ambientChannel.entries[0].weight, 0.8f, 1e-4f);
    EXPECT_NEAR(Playing(heard, L"birds.wav")->volume, 0.5f, 1e-3f);
    EXPECT_NEAR(Playing(heard, L"sea.wav")->volume, 0.5f, 1e-3f);
    EXPECT_EQ(Playing(heard, L"wind.wav"), nullptr);
}

TEST_F(MapSoundTest, PartOfTheDefaultAmbientFillsWhatTheSourcesLeave) {
    // inner 10 (100), outer 30 (900): squared distance 740 gives 0.2.
    Load(SndWChunk(WIND, SNDW_NONE, { { BIRDS, SNDW_NONE, 0, 0, 10, 30, 20 } }));
    Frame(sqrtf(740.0f), 0);
    const auto heard = Calls();
    ASSERT_TRUE(Playing(heard, L"birds.wav") && Playing(heard, L"wind.wav"));
    EXPECT_NEAR(Playing(heard, L"birds.wav")->volume, 0.2f, 1e-3f);
    EXPECT_NEAR(Playing(heard, L"wind.wav")->volume, 0.8f, 1e-3f);
}

TEST_F(MapSoundTest, AFifthSourceTakesTheLightestVoiceWhichFadesOut) {
    // Five sources at x = 0, 100, ... 400, inner 10, outer 1000: the
    // listener's distance orders their weights.
    std::vector<SndWSource> sources;
    const u32 names[5] = { WIND, BIRDS, SEA, OWLS, DRUMS };
    for (i32 i = 0; i < 5; ++i)
        sources.push_back({ names[i], SNDW_NONE, 100 * i, 0, 10, 1000, 500 });
    Load(SndWChunk(SNDW_NONE, SNDW_NONE, sources));
    // Five in range for two frames: only the four heaviest ever start.
    Frame(0, 0);
    Frame(0, 0);
    auto heard = Calls();
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(Playing(heard, L"drums.wav"), nullptr);
    ASSERT_TRUE(Playing(heard, L"owls.wav"));
    // The listener moves to the far end: the nearest one (drums) now
    // outweighs wind, which is stopped with the long fade.
    Frame(400, 0);
    heard = Calls();
    ASSERT_TRUE(Playing(heard, L"drums.wav"));
    unsigned stopped = 0;
    for (const auto & [id, h] : heard)
        if (h.stopped) {
            ++stopped;
            EXPECT_EQ(h.path, L"wind.wav");
            ExpectFade(h, 1000);
        }
    EXPECT_EQ(stopped, 1u);
    EXPECT_EQ(m_sound->ambientChannel.entries.Count(), 4u);
    for (const MapSoundEntry & e : m_sound->ambientChannel.entries)
        EXPECT_STRNE(e.name, L"wind.wav");
}

TEST_F(MapSoundTest, AStaleEntryIsReplacedByTheLastAndTheFifthFallsAway) {
    MapSoundChannel channel;
    channel.frame = 1;
    MapSoundChannelSet(&channel, 0, L"stale", 1.0f);
    channel.frame = 2;
    const float weights[] = { 0.9f, 0.7f, 0.5f, 0.3f, 0.2f };
    for (i32 i = 0; i < 5; ++i)
        MapSoundChannelSet(&channel, i + 1, L"w", weights[i]);
    MapSoundChannelUpdate(&channel, 0);
    ASSERT_EQ(channel.entries.Count(), 4u);
    const float kept[] = { 0.2f, 0.9f, 0.7f, 0.5f };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(channel.entries[i].weight, kept[i]) << i;
    MapSoundChannelClear(&channel, true);
}

TEST_F(MapSoundTest, ASecondSetInOneFrameAddsItsWeight) {
    MapSoundChannel channel;
    channel.frame = 1;
    MapSoundChannelSet(&channel, -1, L"a", 0.25f);
    MapSoundChannelSet(&channel, -1, L"a", 0.5f);
    ASSERT_EQ(channel.entries.Count(), 1u);
    EXPECT_EQ(channel.entries[0].weight, 0.75f);
    channel.frame = 2;
    MapSoundChannelSet(&channel, -1, L"a", 0.125f);
    EXPECT_EQ(channel.entries[0].weight, 0.125f);
    MapSoundChannelClear(&channel, false);
}

TEST_F(MapSoundTest, AMissingFileIsAskedForOnceWhileItsEntryStays) {
    // A name of a list of its own, whose file is not there.
    m_sound = Import(SndWChunk(SNDW_NONE, SNDW_NONE, { { 0, SNDW_NONE, 0, 0, 10, 30, 20 } }), SndWDeps({ u"frogs.wav" }));
    ASSERT_NE(m_sound, nullptr);
    const unsigned  handles = SndGetHandleCountForTest();
    CTestLogCapture log;
    for (int i = 0; i < 3; ++i)
        Frame(0, 0);
    EXPECT_EQ(log.Count(L"not found"), 1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(SndGetHandleCountForTest(), handles + 1) << "one request, held while the entry stays";
    ASSERT_EQ(m_sound->ambientChannel.entries.Count(), 1u);
    // Out of range for a frame the entry goes; back in range it is asked
    // for again, and the engine, which knows the file missing, says so no more.
    Frame(500, 0);
    EXPECT_EQ(m_sound->ambientChannel.entries.Count(), 0u);
    EXPECT_EQ(SndGetHandleCountForTest(), handles);
    Frame(0, 0);
    EXPECT_EQ(SndGetHandleCountForTest(), handles + 1);
    EXPECT_EQ(log.Count(L"not found"), 1);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MapSoundTest, APauseStopsTheMusicOnlyUntilResumed) {
    Load(SndWChunk(WIND, THEME, {}));
    Frame(0, 0);
    MapSoundSetEnabled(m_sound, false, true);
    auto heard = Calls();
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_TRUE(Playing(heard, L"wind.wav"));
    ASSERT_EQ(Playing(heard, L"theme.mp3"), nullptr);
    for (const auto & [id, h] : heard)
        if (h.stopped)
            ExpectFade(h, 500);
    EXPECT_EQ(m_sound->musicChannel.entries.Count(), 0u);
    // While paused the music channel takes nothing; the ambient goes on.
    Frame(0, 0);
    EXPECT_EQ(m_sound->musicChannel.entries.Count(), 0u);
    EXPECT_EQ(m_sound->ambientChannel.entries.Count(), 1u);
    EXPECT_EQ(Calls().size(), 2u);
    MapSoundSetEnabled(m_sound, true, true);
    Frame(0, 0);
    EXPECT_TRUE(Playing(Calls(), L"theme.mp3"));
}

TEST_F(MapSoundTest, EqualInnerAndOuterRadiiGiveAFullVolumeOnTheRim) {
    Load(SndWChunk(SNDW_NONE, SNDW_NONE, { { BIRDS, SNDW_NONE, 0, 0, 20, 20, 20 } }));
    Frame(20, 0);
    const Heard * birds = Playing(Calls(), L"birds.wav");
    ASSERT_TRUE(birds);
    EXPECT_EQ(birds->volume, 1.0f);
}

TEST_F(MapSoundTest, AListenerThatIsNoPlaceHearsOnlyTheDefaults) {
    Load(SndWChunk(WIND, THEME, { { BIRDS, MARCH, 0, 0, 10, 40, 20 } }));
    Frame(NAN, 0);
    const auto heard = Calls();
    EXPECT_EQ(heard.size(), 2u);
    ASSERT_TRUE(Playing(heard, L"wind.wav") && Playing(heard, L"theme.mp3"));
    EXPECT_EQ(Playing(heard, L"wind.wav")->volume, 1.0f);
}

} // namespace MapSoundTestNs
