// MissionManifestTest: the map manifests' wire form, their phases and downloads, the missions' manifests fetched in the background and the record archive file 5 keeps.
#include "MissionTestFixture.h"

#include "Base/Rtl/Log.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Download/DnFake.h"
#include "Game/Net/Cli/GcScratchArchive.h"

#include <algorithm>
#include <set>
#include <string.h>
#include <string>
#include <vector>

namespace {

typedef std::vector<u8>  ManifestBytes;
typedef std::vector<u32> ManifestIds;

// The wire form written from its layout: count, first id, then each step in
// its shortest form.
ManifestBytes ManifestEncode (const ManifestIds & ids) {
    ManifestBytes bytes = { (u8)ids.size(), (u8)(ids.size() >> 8) };
    for (size_t i = 0; i < ids.size(); ++i) {
        u32 step = i ? ids[i] - ids[i - 1] : ids[0];
        if (!i) {
            for (unsigned b = 0; b < 4; ++b)
                bytes.push_back((u8)(step >> (8 * b)));
        }
        else if (step >= 1 && step <= 254) {
            bytes.push_back((u8)(step - 1));
        }
        else if (step >= 255 && step <= 255 + 0xFFFF) {
            bytes.push_back(0xFE);
            bytes.push_back((u8)(step - 255));
            bytes.push_back((u8)((step - 255) >> 8));
        }
        else {
            bytes.push_back(0xFF);
            for (unsigned b = 0; b < 4; ++b)
                bytes.push_back((u8)(step >> (8 * b)));
        }
    }
    return bytes;
}

// Every file the skill table names, each once.
std::set<u32> ManifestSkillFiles () {
    std::set<u32> named;
    for (unsigned skill = 0; skill < SKILLS; ++skill) {
        for (u32 file : ConstSkillGet(skill)->iconFiles) {
            if (file)
                named.insert(file);
        }
    }
    return named;
}

int ManifestErrors (CTestLogCapture & log, const wchar_t * text) {
    int count = 0;
    for (const TestLogLine & line : log.Lines())
        count += line.first == LOG_ERROR && line.second.find(text) != std::wstring::npos;
    return count;
}

//============================================================================
// The wire form
//============================================================================
struct ManifestDecodeCase {
    const char *  name;
    ManifestBytes bytes;
    bool          whole;
    ManifestIds   ids;
};

TEST(MissionManifestDecode, EachStepFormAndEachEnd) {
    const ManifestDecodeCase cases[] = {
        { "a short step", { 0x02, 0, 0x10, 0, 0, 0, 0x05 }, true, { 16, 22 } },
        { "a word and a dword step", { 0x03, 0, 0x01, 0, 0, 0, 0xFE, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x01, 0x00 }, true,
          { 1, 257, 65793 } },
        { "no bytes", {}, true, {} },
        { "a count of 0", { 0, 0 }, true, {} },
        { "a count of 0 before an id", { 0, 0, 5, 0, 0, 0, 1 }, true, {} },
        { "the first id alone", { 1, 0, 7, 0, 0, 0 }, true, { 7 } },
        { "the count is no limit", { 1, 0, 7, 0, 0, 0, 0, 0 }, true, { 7, 8, 9 } },
        { "the longest short step", { 2, 0, 1, 0, 0, 0, 0xFD }, true, { 1, 255 } },
        { "the shortest word step", { 2, 0, 1, 0, 0, 0, 0xFE, 0, 0 }, true, { 1, 256 } },
        { "one byte", { 1 }, false, {} },
        { "a count without its id", { 1, 0, 7, 0, 0 }, false, {} },
        { "a word step cut short", { 2, 0, 1, 0, 0, 0, 0xFE, 0x01 }, false, { 1 } },
        { "a dword step cut short", { 2, 0, 1, 0, 0, 0, 0xFF, 0, 0, 1 }, false, { 1 } },
        { "a word step's lead at the end", { 2, 0, 1, 0, 0, 0, 0, 0xFE }, false, { 1, 2 } },
        // Runs of eight and more: the long steps and the longest short one
        // at every place among them.
        { "sixteen longest short steps", { 16, 0, 0, 0, 0, 0, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD,
          0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD }, true,
          { 0, 254, 508, 762, 1016, 1270, 1524, 1778, 2032, 2286, 2540, 2794, 3048, 3302, 3556, 3810, 4064 } },
        { "a word step eighth of a run", { 9, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0xFE, 0x00, 0x01, 0, 0, 0, 0, 0, 0,
          0, 0 }, true, { 0, 1, 3, 6, 10, 15, 21, 28, 539, 540, 541, 542, 543, 544, 545, 546, 547 } },
        { "a dword step first of a run", { 9, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0 }, true,
          { 0, 0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u, 0x80000004u, 0x80000005u, 0x80000006u,
            0x80000007u, 0x80000008u } },
        { "long steps inside and at the start of runs of sixteen",
          { 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0x00, 0x00, 0xFD, 0xFD, 0xFD, 0xFD,
            0xFF, 1, 0, 0, 0, 0, 0, 0 }, true,
          { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 270, 524, 778, 1032, 1286, 1287, 1288, 1289, 1290 } },
        { "a dword step leading a run of twenty",
          { 22, 0, 0, 0, 0, 0, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, true,
          { 0, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275,
            276 } },
        { "a dword step cut after a run", { 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0 }, false,
          { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
    };
    for (const ManifestDecodeCase & c : cases) {
        TArray<u32> ids;
        ids.Add(0xDEAD);
        EXPECT_EQ(c.whole, MissionManifestDecode(c.bytes.data(), (unsigned)c.bytes.size(), &ids)) << c.name;
        // Appended after what the array held.
        ManifestIds expected = { 0xDEAD };
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
        if (c.whole) {
            EXPECT_EQ(expected, ManifestIds(ids.begin(), ids.end())) << c.name;
        }
    }
}

TEST(MissionManifestDecode, WhatTheWriterWritesReadsBack) {
    ManifestIds ids;
    u32         id   = 3;
    u32         seed = 99;
    for (unsigned i = 0; i < 5000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        ids.push_back(id);
        const unsigned form = (seed >> 28) % 8;
        id += form < 6 ? 1 + (seed >> 8) % 254 : form == 6 ? 255 + (seed >> 4) % 65536 : 65791 + (seed >> 3);
    }
    const ManifestBytes bytes = ManifestEncode(ids);
    TArray<u32>         got;
    ASSERT_TRUE(MissionManifestDecode(bytes.data(), (unsigned)bytes.size(), &got));
    EXPECT_EQ(ids, ManifestIds(got.begin(), got.end()));
}

//============================================================================
// The record in archive file 5, built from its layout
//============================================================================
struct ManifestFile5 {
    u64 time   = 0;
    u32 values = MISSIONS;
    u8  mask[MISSION_MASK_BYTES] = {};
    u32 checkValues[MISSIONS]    = {};
    u8  type                     = MISSION_RECORD_RIFF_TYPE;
    unsigned maskBytes           = MISSION_MASK_BYTES;
    bool withValues              = true;
};

void ManifestPut32 (std::string * out, u32 word) {
    for (unsigned b = 0; b < 4; ++b)
        *out += (char)(word >> (8 * b));
}

void ManifestPutChunk (std::string * out, u32 id, const std::string & data) {
    ManifestPut32(out, id);
    ManifestPut32(out, (u32)data.size());
    *out += data;
}

std::string ManifestFile5Bytes (const ManifestFile5 & file) {
    std::string out = "ffxq";
    out += (char)file.type;
    std::string time;
    ManifestPut32(&time, (u32)file.time);
    ManifestPut32(&time, (u32)(file.time >> 32));
    ManifestPut32(&time, file.values);
    ManifestPutChunk(&out, 0, time);
    ManifestPutChunk(&out, 1, std::string((const char *)file.mask, file.maskBytes));
    if (file.withValues) {
        std::string values;
        for (u32 value : file.checkValues)
            ManifestPut32(&values, value);
        ManifestPutChunk(&out, 2, values);
    }
    return out;
}

#define MANIFEST_HOUR (3600ull * TIME_FILETIME_PER_SECOND)

//============================================================================
// The mission client's manifests over the download's fake and a scratch archive
//============================================================================
class MissionManifestTest : public MissionTest {
protected:
    void SetUp () override {
        MissionTest::SetUp();
        DnFakeReset();
        // Requests stay running until a test completes them.
        g_dnFake.progress.totalFileCount = 1;
        MissionCliSetMapForTest(MISSION_MAP_OUTPOST);
    }
    void TearDown () override {
        DnFakeRestore();
        MissionTest::TearDown();
    }

    static MissionCliContext * Context () { return MissionCliGetContext(); }

    static void Phase (u32 phase, const ManifestBytes & bytes) {
        MissionCliManifestSetPhase(Context(), phase);
        MissionCliManifestAppend(Context(), (unsigned)bytes.size(), bytes.data());
    }
    // A manifest of files (and composites), then its start.
    static void Manifest (u32 type, u32 mission, u32 value, const ManifestBytes & files,
                          const ManifestBytes & composites = { 0, 0 }) {
        Phase(MANIFEST_PHASE_COMPOSITES, composites);
        Phase(MANIFEST_PHASE_FILES, files);
        MissionCliManifestStart(Context(), type, mission, value);
    }
    // Every requested file has arrived, and the file client is still storing.
    static void Receive () {
        g_dnFake.progress.downloadIndex = g_dnFake.progress.totalFileCount;
        DownloadGetStatus(nullptr);
    }
    // Every requested file arrives and the file client is done.
    static void Complete () {
        g_dnFake.progress.downloadIndex = g_dnFake.progress.totalFileCount;
        g_dnFake.clientState            = FILECLI_STATE_DONE;
        DownloadGetStatus(nullptr);
        g_dnFake.progress.totalFileCount = g_dnFake.progress.downloadIndex + 1;
        g_dnFake.clientState             = FILECLI_STATE_CONNECTED;
    }

    static std::vector<ManifestIds> Requested () {
        std::vector<ManifestIds> requests;
        for (const DnFakeRequest & request : g_dnFake.requests)
            requests.push_back(request.baseIds);
        return requests;
    }

    // The missions of 147 and the masks of 146, in the order sent.
    static std::vector<u32> SentMissions () {
        std::vector<u32> missions;
        for (const MissionSent & sent : g_missionSent) {
            if (sent.Id() == 147)
                missions.push_back(((const MissionCliSendMsg147 *)sent.bytes.data())->f1);
        }
        return missions;
    }
    static std::vector<std::string> SentMasks () {
        std::vector<std::string> masks;
        for (const MissionSent & sent : g_missionSent) {
            if (sent.Id() != 146)
                continue;
            const MissionCliSendMsg146 * msg = (const MissionCliSendMsg146 *)sent.bytes.data();
            EXPECT_EQ(sizeof(*msg), sent.bytes.size());
            masks.push_back(std::string((const char *)msg->f2, msg->f1));
        }
        return masks;
    }
    static std::string Mask (std::initializer_list<unsigned> missions) {
        std::string mask(MISSION_MASK_BYTES, '\0');
        for (unsigned mission : missions)
            mask[mission / 8] = (char)(mask[mission / 8] | (1 << (mission % 8)));
        return mask;
    }
    static u64 Now () { return TimeGetReal64(); }

    CScratchArchive m_archive{ L"MissionManifest" };
};

TEST_F(MissionManifestTest, BothExamplesAreRequestedWithTheMapManifestsFlags) {
    Manifest(MANIFEST_TYPE_MAP, 5, 9, { 0x02, 0, 0x10, 0, 0, 0, 0x05 });
    Manifest(2, 5, 9, { 0x03, 0, 0x01, 0, 0, 0, 0xFE, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x01, 0x00 });
    EXPECT_EQ((std::vector<ManifestIds>{ { 16, 22 }, { 1, 257, 65793 } }), Requested());
    ASSERT_EQ(2u, g_dnFake.requests.size());
    EXPECT_EQ(DownloadGetRequestFlags(DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_UNFREEZE), g_dnFake.requests[0].flags);
    EXPECT_EQ(MANIFEST_PHASE_NONE, Context()->download.phase);
    EXPECT_EQ(0u, Context()->download.buffers[MANIFEST_PHASE_FILES].Count());
}

TEST_F(MissionManifestTest, ACountOfZeroRequestsNothingAndTheMapIsDoneAtOnce) {
    Manifest(MANIFEST_TYPE_MAP, 5, 9, { 0, 0 }, { 0, 0 });
    EXPECT_TRUE(g_dnFake.requests.empty());
    // Nothing to wait for: the download ran the completion at once.
    EXPECT_EQ(std::vector<u32>{ 136 }, SentIds());
    EXPECT_EQ((u32)MANIFEST_TYPES, Context()->download.type);

    // Without a completion callback nothing more happens.
    g_missionSent.clear();
    Manifest(2, 5, 9, { 0, 0 });
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_TRUE(g_missionSent.empty());
}

struct ManifestOrderCase {
    u32  running;
    u32  incoming;
    bool cancels;
    bool requested;
};

TEST_F(MissionManifestTest, AManifestOfHigherOrderCancelsOneOfLowerIsDropped) {
    const ManifestOrderCase cases[] = {
        { 0, 3, false, false }, { 3, 0, true, true },   { 0, 2, false, true }, { 2, 0, false, true },
        { 1, 3, false, false }, { 3, 1, true, true },   { 1, 0, true, true },  { 0, 1, false, false },
        { 3, 3, false, true },
    };
    for (const ManifestOrderCase & c : cases) {
        MissionCliManifestStop(Context());
        DnFakeReset();
        g_dnFake.progress.totalFileCount = 1;
        Manifest(c.running, 5, 1, ManifestEncode({ 100 }));
        ASSERT_EQ(1u, g_dnFake.requests.size());
        Manifest(c.incoming, 6, 2, ManifestEncode({ 200 }));
        const u32 expectedType = c.requested ? c.incoming : c.running;
        EXPECT_EQ(c.cancels ? 1u : 0u, g_dnFake.canceled.size()) << c.running << " then " << c.incoming;
        EXPECT_EQ(c.requested ? 2u : 1u, g_dnFake.requests.size()) << c.running << " then " << c.incoming;
        EXPECT_EQ(expectedType, Context()->download.type) << c.running << " then " << c.incoming;
        EXPECT_EQ(c.requested ? 6u : 5u, Context()->download.mission) << c.running << " then " << c.incoming;
        // A dropped manifest leaves nothing behind for the next one.
        EXPECT_EQ(0u, Context()->download.buffers[MANIFEST_PHASE_FILES].Count());
    }
}

TEST_F(MissionManifestTest, ACanceledMissionFetchNeverCompletes) {
    MissionCliManifestCheck(Context(), 1, std::vector<MissionManifestPair>{ { 3, 11 } }.data());
    Manifest(MANIFEST_TYPE_MISSION, 3, 11, ManifestEncode({ 100 }));
    Manifest(MANIFEST_TYPE_MAP, 4, 1, ManifestEncode({ 200 }));
    g_missionSent.clear();
    // The mission fetch would have heard of the files' arrival; the map waits
    // until they are stored.
    Receive();
    EXPECT_TRUE(g_missionSent.empty());
    Complete();
    // Only the map's completion: no mark of mission 3, no next fetch.
    EXPECT_EQ(std::vector<u32>{ 136 }, SentIds());
    EXPECT_FALSE(MissionManifestRecordHas(&Context()->manifestRecord, 3));
}

TEST_F(MissionManifestTest, TheBackgroundFetchWaitsForTheLoadingScreen) {
    DownloadTrackStart(false, true);
    Manifest(MANIFEST_TYPE_MISSION, 3, 11, ManifestEncode({ 100 }));
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_EQ((u32)MANIFEST_TYPES, Context()->download.type);
    EXPECT_EQ(0u, Context()->download.buffers[MANIFEST_PHASE_FILES].Count());
    Manifest(MANIFEST_TYPE_MAP, 3, 11, ManifestEncode({ 100 }));
    EXPECT_EQ(1u, g_dnFake.requests.size());
}

TEST_F(MissionManifestTest, AGameMapsManifestIsMarkedAndStoredAnOutpostsIsNot) {
    Manifest(MANIFEST_TYPE_MAP, 7, 0x1234, ManifestEncode({ 100 }));
    Complete();
    EXPECT_EQ(std::vector<u32>{ 136 }, SentIds());
    EXPECT_FALSE(MissionManifestRecordHas(&Context()->manifestRecord, 7));
    EXPECT_EQ("<none>", CScratchArchive::Get(MISSION_RECORD_FILE_ID, 0));

    MissionCliSetMapForTest(MISSION_MAP_GAME);
    Manifest(MANIFEST_TYPE_MAP, 7, 0x1234, ManifestEncode({ 100 }));
    Complete();
    EXPECT_EQ((std::vector<u32>{ 136, 136 }), SentIds());
    ManifestFile5 expected;
    expected.mask[0]        = 0x80;
    expected.checkValues[7] = 0x1234;
    EXPECT_EQ(ManifestFile5Bytes(expected), CScratchArchive::Get(MISSION_RECORD_FILE_ID, 0));
    EXPECT_EQ((u32)MANIFEST_TYPES, Context()->download.type);
    EXPECT_EQ((u32)MISSIONS, Context()->download.mission);
    EXPECT_EQ(0u, Context()->download.value);
}

TEST_F(MissionManifestTest, TheQueuedMissionsAreFetchedOneByOneThenTheMaskIsOffered) {
    const MissionManifestPair pairs[] = { { 3, 11 }, { 4, 12 }, { 5, 0 } };
    // Nothing held yet: 3 and 4 changed; 5's value is the one the empty record holds.
    MissionCliManifestCheck(Context(), 3, pairs);
    EXPECT_EQ(std::vector<u32>{ 3 }, SentMissions());
    EXPECT_TRUE(MissionManifestRecordHas(&Context()->manifestRecord, 5));

    Manifest(MANIFEST_TYPE_MISSION, 3, 11, ManifestEncode({ 100 }));
    Complete();
    EXPECT_EQ((std::vector<u32>{ 3, 4 }), SentMissions());
    EXPECT_TRUE(SentMasks().empty());
    Manifest(MANIFEST_TYPE_MISSION, 4, 12, ManifestEncode({ 100 }));
    Complete();
    EXPECT_EQ(std::vector<std::string>{ Mask({ 3, 4, 5 }) }, SentMasks());
    // The background fetch never tells the server a map is done.
    const std::vector<u32> sent = SentIds();
    EXPECT_EQ(0, std::count(sent.begin(), sent.end(), 136u));

    // Unchanged values only mark; a changed one is fetched again.
    g_missionSent.clear();
    const MissionManifestPair again[] = { { 3, 11 }, { 4, 99 } };
    MissionCliManifestCheck(Context(), 2, again);
    EXPECT_EQ(std::vector<u32>{ 4 }, SentMissions());
    g_missionSent.clear();
    MissionCliManifestOffer(Context());
    EXPECT_EQ(std::vector<std::string>{ Mask({ 3, 4, 5 }) }, SentMasks());

    // What was marked is in archive file 5.
    ManifestFile5 expected;
    expected.mask[0]        = 0x38;
    expected.checkValues[3] = 11;
    expected.checkValues[4] = 12;
    std::string stored      = CScratchArchive::Get(MISSION_RECORD_FILE_ID, 0);
    EXPECT_EQ(ManifestFile5Bytes(expected), stored);
}

TEST_F(MissionManifestTest, ALanguageChangeOffersAnEmptyMask) {
    struct Case {
        void (*change)(u32);
        u32  language;
        bool connected;
        u32  sentId;        // 0: nothing sent
        bool cleared;
    };
    const Case cases[] = {
        { MissionCliSetTextLanguage, 3, true, 148, true },
        { MissionCliSetSecondLanguage, 10, true, 149, true },
        { MissionCliSetTextLanguage, 3, false, 0, true },
        { MissionCliSetTextLanguage, 11, true, 0, false },
        { MissionCliSetSecondLanguage, 11, true, 0, false },
    };
    for (const Case & c : cases) {
        MissionManifestRecordMark(&Context()->manifestRecord, 8, 1);
        Context()->playerFlags = c.connected ? MISSION_PLAYER_FLAG_CONNECTED : 0;
        g_missionSent.clear();
        Advance(1000);
        c.change(c.language);
        if (c.sentId) {
            ASSERT_EQ(std::vector<u32>{ c.sentId }, SentIds());
            EXPECT_EQ(c.language, ((const MissionCliSendMsg148 *)g_missionSent[0].bytes.data())->f1);
        }
        else {
            EXPECT_TRUE(g_missionSent.empty()) << c.language;
        }
        g_missionSent.clear();
        MissionCliManifestOffer(Context());
        EXPECT_EQ(std::vector<std::string>{ c.cleared ? Mask({}) : Mask({ 8 }) }, SentMasks()) << c.language;
        if (c.cleared) {
            // Stored at once, with the time of the clearing.
            ManifestFile5 expected;
            expected.time           = Now();
            expected.checkValues[8] = 1;
            EXPECT_EQ(ManifestFile5Bytes(expected), CScratchArchive::Get(MISSION_RECORD_FILE_ID, 0));
        }
    }
}

TEST_F(MissionManifestTest, AStoredMaskOlderThanADayLoadsEmptyWithItsCheckValues) {
    struct Case {
        const char * name;
        u64          time;
        bool         kept;
    };
    const Case cases[] = {
        { "25 hours old", Now() - 25 * MANIFEST_HOUR, false },
        { "a day and a tick old", Now() - 24 * MANIFEST_HOUR - 1, false },
        { "a day old", Now() - 24 * MANIFEST_HOUR, true },
        { "23 hours old", Now() - 23 * MANIFEST_HOUR, true },
        { "from the future", Now() + 1, false },
    };
    for (const Case & c : cases) {
        ManifestFile5 file;
        file.time           = c.time;
        file.mask[1]        = 0x02;     // mission 9
        file.checkValues[9] = 77;
        CScratchArchive::Put(MISSION_RECORD_FILE_ID, ManifestFile5Bytes(file));
        MissionManifestRecordUnload(&Context()->manifestRecord);
        g_missionSent.clear();
        MissionCliManifestOffer(Context());
        EXPECT_EQ(std::vector<std::string>{ c.kept ? Mask({ 9 }) : Mask({}) }, SentMasks()) << c.name;
        // The check value stayed: the server's unchanged value only marks it.
        g_missionSent.clear();
        const MissionManifestPair pair = { 9, 77 };
        MissionCliManifestCheck(Context(), 1, &pair);
        EXPECT_TRUE(SentMissions().empty()) << c.name;
        EXPECT_EQ(std::vector<std::string>{ Mask({ 9 }) }, SentMasks()) << c.name;
        // A cleared mask restarts its day now.
        file.time = c.kept ? c.time : Now();
        EXPECT_EQ(ManifestFile5Bytes(file), CScratchArchive::Get(MISSION_RECORD_FILE_ID, 0)) << c.name;
    }
}

TEST_F(MissionManifestTest, TheRecordWrittenAndReadBackIsTheSame) {
    MissionManifestRecord * record = &Context()->manifestRecord;
    MissionManifestRecordEnsure(record);
    for (u32 mission = 0; mission < MISSIONS; mission += 7)
        MissionManifestRecordMark(record, mission, mission * 2654435761u);
    record->time = Now() - MANIFEST_HOUR;
    const MissionManifestRecord written = *record;
    MissionCliManifestStop(Context());
    EXPECT_FALSE(record->flags & MISSION_RECORD_FLAG_LOADED);
    EXPECT_EQ(0u, record->checkValues[7]);

    MissionManifestRecordEnsure(record);
    EXPECT_EQ((u32)MISSION_RECORD_FLAG_LOADED, record->flags);
    EXPECT_EQ(written.time, record->time);
    EXPECT_EQ(0, memcmp(written.mask, record->mask, sizeof(written.mask)));
    EXPECT_EQ(0, memcmp(written.checkValues, record->checkValues, sizeof(written.checkValues)));

    // Byte for byte the layout of archive file 5.
    ManifestFile5 expected;
    expected.time = written.time;
    memcpy(expected.mask, written.mask, sizeof(expected.mask));
    memcpy(expected.checkValues, written.checkValues, sizeof(expected.checkValues));
    EXPECT_EQ(ManifestFile5Bytes(expected), CScratchArchive::Get(MISSION_RECORD_FILE_ID, 0));
}

TEST_F(MissionManifestTest, AStoredRecordOfAnotherShapeGivesAFreshOne) {
    struct Case {
        const char * name;
        void (*spoil)(ManifestFile5 *);
    };
    const Case cases[] = {
        { "another type", [](ManifestFile5 * f) { f->type = 3; } },
        { "another number of values", [](ManifestFile5 * f) { f->values = MISSIONS - 1; } },
        { "a short mask", [](ManifestFile5 * f) { f->maskBytes = MISSION_MASK_BYTES - 1; } },
        { "no values", [](ManifestFile5 * f) { f->withValues = false; } },
    };
    for (const Case & c : cases) {
        ManifestFile5 file;
        file.time           = Now();
        file.mask[1]        = 0x02;
        file.checkValues[9] = 77;
        c.spoil(&file);
        CScratchArchive::Put(MISSION_RECORD_FILE_ID, ManifestFile5Bytes(file));
        MissionManifestRecord * record = &Context()->manifestRecord;
        MissionManifestRecordUnload(record);
        MissionManifestRecordEnsure(record);
        EXPECT_EQ((u32)(MISSION_RECORD_FLAG_LOADED | MISSION_RECORD_FLAG_DIRTY), record->flags) << c.name;
        EXPECT_EQ(0u, record->time) << c.name;
        EXPECT_EQ(0u, record->checkValues[9]) << c.name;
        EXPECT_FALSE(MissionManifestRecordHas(record, 9)) << c.name;
        // The fresh record replaces the stored one.
        MissionManifestRecordStore(record);
        EXPECT_EQ(ManifestFile5Bytes(ManifestFile5()), CScratchArchive::Get(MISSION_RECORD_FILE_ID, 0)) << c.name;
    }
}

TEST_F(MissionManifestTest, StoppingCancelsTheDownloadAndPutsTheRecordAway) {
    MissionManifestRecordMark(&Context()->manifestRecord, 2, 5);
    Context()->manifestRecord.time = Now();
    Manifest(MANIFEST_TYPE_MISSION, 3, 11, ManifestEncode({ 100 }));
    MissionCliManifestStop(Context());
    EXPECT_EQ(1u, g_dnFake.canceled.size());
    EXPECT_EQ((u32)MANIFEST_TYPES, Context()->download.type);
    EXPECT_FALSE(Context()->manifestRecord.flags & MISSION_RECORD_FLAG_LOADED);
    // The callback went with the download.
    g_missionSent.clear();
    Complete();
    EXPECT_TRUE(g_missionSent.empty());
    // The next use reads the archive again.
    MissionCliManifestOffer(Context());
    EXPECT_EQ(std::vector<std::string>{ Mask({ 2 }) }, SentMasks());
}

TEST_F(MissionManifestTest, AGameMapsSkillFilesGoToTheIconCache) {
    const std::set<u32> named = ManifestSkillFiles();
    ASSERT_LE(2u, named.size());
    MissionCliManifestBuildSkillFileSet(Context());
    EXPECT_EQ(named.size(), Context()->skillFileSet.Count());
    MissionCliManifestBuildSkillFileSet(Context());
    EXPECT_EQ(named.size(), Context()->skillFileSet.Count());

    // The lowest and highest skill files and an id beside them no skill names.
    u32 other = *named.begin() + 1;
    while (named.count(other))
        ++other;
    ManifestIds files = { *named.begin(), *named.rbegin(), other };
    std::sort(files.begin(), files.end());
    const ManifestIds skillFiles = { *named.begin(), *named.rbegin() };

    std::vector<ManifestIds> heard;
    g_missionOnHeard = [&](u32 msgId, const void * data) {
        if (msgId != UI_MSG_MISSION_SKILL_FILES)
            return;
        const MissionSkillFilesNotify * notify = (const MissionSkillFilesNotify *)data;
        heard.push_back(ManifestIds(notify->ids, notify->ids + notify->count));
    };

    struct Case {
        u32  map;
        u32  type;
        bool handed;
    };
    const Case cases[] = {
        { MISSION_MAP_GAME, MANIFEST_TYPE_MAP, true },
        { MISSION_MAP_OUTPOST, MANIFEST_TYPE_MAP, false },
        { MISSION_MAP_GAME, 2, false },
    };
    for (const Case & c : cases) {
        heard.clear();
        MissionCliSetMapForTest(c.map);
        Manifest(c.type, 7, 1, ManifestEncode(files));
        // Type 2 has no completion of its own: the next map manifest's hands on what waits.
        if (c.type != MANIFEST_TYPE_MAP)
            Manifest(MANIFEST_TYPE_MAP, 7, 1, { 0, 0 });
        Complete();
        std::vector<ManifestIds> expected;
        if (c.handed)
            expected.push_back(skillFiles);
        EXPECT_EQ(expected, heard) << c.map << " " << c.type;
        EXPECT_EQ(0u, Context()->download.skillFiles.Count());
    }
}

// The skill files wait for a map manifest's completion; however many
// manifests come first, no more wait than the table can name.
TEST_F(MissionManifestTest, TheWaitingSkillFilesAreCapped) {
    const std::set<u32> files = ManifestSkillFiles();
    const ManifestIds   named(files.begin(), files.end());
    MissionCliManifestBuildSkillFileSet(Context());
    MissionCliSetMapForTest(MISSION_MAP_GAME);
    const ManifestBytes manifest = ManifestEncode(named);
    CTestLogCapture     log;
    // Same order: each goes on beside the one before.
    const unsigned fit = MISSION_SKILL_FILES / (unsigned)named.size();
    for (unsigned i = 0; i < fit; ++i)
        Manifest(MANIFEST_TYPE_MAP, 7, 1, manifest);
    EXPECT_EQ(0, ManifestErrors(log, L"skill files wait"));
    EXPECT_EQ(fit * named.size(), Context()->download.skillFiles.Count());
    Manifest(MANIFEST_TYPE_MAP, 7, 1, manifest);
    Manifest(MANIFEST_TYPE_MAP, 7, 1, manifest);
    EXPECT_EQ(2, ManifestErrors(log, L"skill files wait for the icon cache"));
    EXPECT_EQ((unsigned)MISSION_SKILL_FILES, Context()->download.skillFiles.Count());
    // The files themselves are still fetched.
    EXPECT_EQ(fit + 2, g_dnFake.requests.size());
}

TEST_F(MissionManifestTest, AMaskLongerThanItsFieldIsTheCallersFault) {
    const u8 mask[MISSION_MASK_BYTES + 1] = {};
    EXPECT_ASSERTION(MissionCliSendMissionMask(sizeof(mask), mask), "missionMaskBytes <= MISSION_MASK_BYTES");
    EXPECT_TRUE(g_missionSent.empty());
    MissionCliSendMissionMask(MISSION_MASK_BYTES, mask);
    EXPECT_EQ(std::vector<std::string>{ Mask({}) }, SentMasks());
}

//============================================================================
// What breaks the limits: logged, and the manifest is dropped whole
//============================================================================
TEST_F(MissionManifestTest, BytesOutsideAPhaseAreDropped) {
    CTestLogCapture log;
    const ManifestBytes bytes = ManifestEncode({ 100 });
    MissionCliManifestAppend(Context(), (unsigned)bytes.size(), bytes.data());
    EXPECT_EQ(1, ManifestErrors(log, L"MissionCliManifestAppend (message 406"));
    MissionCliManifestStart(Context(), MANIFEST_TYPE_MAP, 5, 1);
    EXPECT_TRUE(g_dnFake.requests.empty());
}

TEST_F(MissionManifestTest, AnInvalidPhaseIsDroppedAndTheOpenOneStays) {
    Phase(MANIFEST_PHASE_FILES, ManifestEncode({ 100 }));
    for (u32 phase : { 2u, 3u, 255u }) {
        CTestLogCapture log;
        MissionCliManifestSetPhase(Context(), phase);
        EXPECT_EQ(1, ManifestErrors(log, L"Invalid manifest phase")) << phase;
        EXPECT_EQ((u32)MANIFEST_PHASE_FILES, Context()->download.phase);
    }
    MissionCliManifestStart(Context(), MANIFEST_TYPE_MAP, 5, 1);
    EXPECT_EQ(std::vector<ManifestIds>{ { 100 } }, Requested());
}

TEST_F(MissionManifestTest, AStartBreakingItsLimitsIsDropped) {
    struct Case {
        const char * name;
        u32          map;
        u32          type;
        u32          mission;
        const char * because;
    };
    const Case cases[] = {
        { "no map", MISSION_MAPS, MANIFEST_TYPE_MAP, 5, "no map is current" },
        { "type 4", MISSION_MAP_OUTPOST, MANIFEST_TYPES, 5, "no such manifest type" },
        { "type 255", MISSION_MAP_OUTPOST, 255, 5, "no such manifest type" },
        { "mission 877", MISSION_MAP_GAME, MANIFEST_TYPE_MAP, MISSIONS, "no such mission" },
        { "mission 65535", MISSION_MAP_GAME, MANIFEST_TYPE_MISSION, 65535, "no such mission" },
    };
    for (const Case & c : cases) {
        MissionCliSetMapForTest(c.map);
        CTestLogCapture log;
        g_missionSent.clear();
        Manifest(c.type, c.mission, 1, ManifestEncode({ 100 }));
        // One line, naming the operation, the message and why.
        const std::wstring because(c.because, c.because + strlen(c.because));
        const std::wstring named = L"MissionCliManifestStart (message 407, type " + std::to_wstring(c.type) +
                                   L", mission " + std::to_wstring(c.mission) + L", value 1): ";
        const std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(1u, lines.size()) << c.name;
        EXPECT_EQ(LOG_ERROR, lines[0].first) << c.name;
        EXPECT_NE(std::wstring::npos, lines[0].second.find(named + because)) << c.name;
        EXPECT_TRUE(g_dnFake.requests.empty()) << c.name;
        EXPECT_TRUE(g_missionSent.empty()) << c.name;
        EXPECT_EQ((u32)MANIFEST_TYPES, Context()->download.type) << c.name;
        // Nothing of it is left for the next manifest.
        MissionCliSetMapForTest(MISSION_MAP_OUTPOST);
        MissionCliManifestStart(Context(), MANIFEST_TYPE_MAP, 5, 1);
        EXPECT_TRUE(g_dnFake.requests.empty()) << c.name;
    }
}

TEST_F(MissionManifestTest, AManifestCutShortRequestsNothingAndCancelsNothing) {
    Manifest(MANIFEST_TYPE_MISSION, 3, 11, ManifestEncode({ 100 }));
    ASSERT_EQ(1u, g_dnFake.requests.size());
    const ManifestBytes cut[] = {
        { 3, 0, 1, 0, 0, 0, 5, 0xFE, 0x01 },
        { 1 },
    };
    for (const ManifestBytes & files : cut) {
        CTestLogCapture log;
        Manifest(MANIFEST_TYPE_MAP, 5, 1, files);
        EXPECT_EQ(1, ManifestErrors(log, L"the manifest ends inside an id"));
        EXPECT_EQ(1u, g_dnFake.requests.size());
        EXPECT_TRUE(g_dnFake.canceled.empty());
        EXPECT_EQ((u32)MANIFEST_TYPE_MISSION, Context()->download.type);
    }
    // The composites' phase is read as strictly.
    CTestLogCapture log;
    Manifest(MANIFEST_TYPE_MAP, 5, 1, ManifestEncode({ 200 }), { 2, 0, 1, 0, 0, 0, 0xFF });
    EXPECT_EQ(1, ManifestErrors(log, L"the manifest ends inside an id"));
    EXPECT_EQ(1u, g_dnFake.requests.size());
}

TEST_F(MissionManifestTest, APhasePastItsSizeDropsItsManifest) {
    MissionCliManifestSetPhase(Context(), MANIFEST_PHASE_FILES);
    ManifestBytes fill = ManifestEncode({ 100 });
    fill.resize(MISSION_MANIFEST_PHASE_BYTES / 2);
    MissionCliManifestAppend(Context(), (unsigned)fill.size(), fill.data());
    MissionCliManifestAppend(Context(), (unsigned)fill.size(), fill.data());
    EXPECT_EQ(MISSION_MANIFEST_PHASE_BYTES, Context()->download.buffers[MANIFEST_PHASE_FILES].Count());
    CTestLogCapture log;
    MissionCliManifestAppend(Context(), 1, fill.data());
    MissionCliManifestAppend(Context(), 1, fill.data());
    EXPECT_EQ(1, ManifestErrors(log, L"MissionCliManifestAppend (message 406, phase 1, 1 bytes)"));
    EXPECT_EQ(0u, Context()->download.buffers[MANIFEST_PHASE_FILES].Count());
    MissionCliManifestStart(Context(), MANIFEST_TYPE_MAP, 5, 1);
    EXPECT_EQ(1, ManifestErrors(log, L"a phase passed its size"));
    EXPECT_TRUE(g_dnFake.requests.empty());

    // The next manifest starts clean.
    Manifest(MANIFEST_TYPE_MAP, 5, 1, ManifestEncode({ 100 }));
    EXPECT_EQ(std::vector<ManifestIds>{ { 100 } }, Requested());
}

TEST_F(MissionManifestTest, ACheckBreakingItsLimitsIsDroppedWhole) {
    const MissionManifestPair bad[] = { { 3, 1 }, { MISSIONS, 1 } };
    CTestLogCapture           log;
    MissionCliManifestCheck(Context(), 2, bad);
    EXPECT_EQ(1, ManifestErrors(log, L"MissionCliManifestCheck (message 415, mission 877, value 1)"));
    EXPECT_TRUE(g_missionSent.empty());
    EXPECT_EQ(0u, Context()->download.queue.Count());

    std::vector<MissionManifestPair> many(MISSION_MANIFEST_CHECK_PAIRS + 1, MissionManifestPair{ 3, 1 });
    MissionCliManifestCheck(Context(), (unsigned)many.size(), many.data());
    EXPECT_EQ(1, ManifestErrors(log, L"MissionCliManifestCheck (message 415, 17 pairs)"));
    EXPECT_TRUE(g_missionSent.empty());

    // The queue fills to its size, each check fetching one, and no further.
    std::vector<MissionManifestPair> full(MISSION_MANIFEST_CHECK_PAIRS, MissionManifestPair{ 3, 1 });
    while (Context()->download.queue.Count() + MISSION_MANIFEST_CHECK_PAIRS <= MISSION_MANIFEST_QUEUE)
        MissionCliManifestCheck(Context(), (unsigned)full.size(), full.data());
    EXPECT_EQ(0, ManifestErrors(log, L"missions wait already"));
    const unsigned queued = Context()->download.queue.Count();
    g_missionSent.clear();
    MissionCliManifestCheck(Context(), (unsigned)full.size(), full.data());
    EXPECT_EQ(1, ManifestErrors(log, L"missions wait already"));
    EXPECT_EQ(queued, Context()->download.queue.Count());
    EXPECT_TRUE(g_missionSent.empty());
}

} // namespace
