// MapStreamTest: maps loaded from the archive's streams, rebuilt from the downloaded stream, or replaced by the default map.
#include "Engine/Map/MapInt.h"
#include "MapFileWriter.h"
#include "MapTestFixture.h"
#include "Engine/Sound/SndRecordDevice.h"
#include "../../Game/Net/Cli/GcScratchArchive.h"

#include "Base/Os/Win32/Nt/NtForTest.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"

#include <memory>
#include <string>

namespace {

#define MAP_TEST_FILE_ID 0x1234u

// A scratch archive of the test's own as the default archive.
class MapStreamTest : public MapTest {
protected:
    // The default archive changes only outside any property context.
    void SetUp () override {
        m_scratch.reset(new CScratchArchive(L"MapStreamTest"));
        MakeArchiveFilePath(MAP_TEST_FILE_ID, m_name);
        MapTest::SetUp();
    }
    void TearDown () override {
        MapTest::TearDown();
        m_scratch.reset();
    }

    static void Put (unsigned stream, const std::string & bytes) {
        CScratchArchive::Put(MAP_TEST_FILE_ID, stream, bytes.data(), (unsigned)bytes.size());
    }
    // The stream's bytes, or "<none>".
    static std::string Get (unsigned stream) { return CScratchArchive::Get(MAP_TEST_FILE_ID, stream); }

    // A Stripped client map whose rectangle tells it from the default map.
    static std::string Stripped (u32 headerVersion = 3) {
        MapWFile  file = MapWClientFile(1);
        const u32 guid[4] = {};
        file.Put(MapWId(MAP_CHUNK_PARAMS, 1), MapWParams(-6144, -3072, 6144, 3072, 3u << 24, guid));
        file.Put(MapWId(MAP_CHUNK_TERRAIN, 1), TrnWFlatStripped(4, 2));
        file.Put(MapWId(MAP_CHUNK_HEADER, 1), MapWHeader(headerVersion));
        return file.Bytes();
    }

    std::unique_ptr<CScratchArchive> m_scratch;
    wchar_t                          m_name[3] = {};
};

const wchar_t * const kRebloat = L"Map file '0x001234' failed to load.  Attempting to re-bloat.";
const wchar_t * const kFailed  = L"Map '0x001234' failed to load";

} // namespace

TEST_F(MapStreamTest, MissingBloatedStreamIsRebuiltFromTheDownload) {
    Put(0, Stripped());
    EXPECT_TRUE(MapLoad(m_name, nullptr, nullptr));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->params.x0, -6144.0f);
    EXPECT_EQ(m_log.Count(kRebloat), 1);
    EXPECT_EQ(m_log.Count(kFailed), 0);
    std::string written = Get(1);
    EXPECT_EQ(written.substr(0, 5), std::string("ffxq\x03", 5));
    EXPECT_EQ(MapWFile::Find(written, MapWId(MAP_CHUNK_WATER, 2)), "water");

    // The stream now loads at once.
    MapDestroy();
    EXPECT_TRUE(MapLoad(m_name, nullptr, nullptr));
    EXPECT_EQ(m_log.Count(kRebloat), 1);
    EXPECT_EQ(Current()->params.x0, -6144.0f);

    // Another bloat of the same download writes the same bytes.
    EXPECT_TRUE(MapBloatFile(MAP_TEST_FILE_ID, (unsigned)Stripped().size(), Stripped().data(), nullptr, 0, nullptr));
    EXPECT_EQ(Get(1), written);
}

TEST_F(MapStreamTest, NoStreamAtAllGivesTheDefaultMap) {
    EXPECT_TRUE(MapLoad(m_name, nullptr, nullptr));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->params.x0, -3072.0f);
    EXPECT_EQ(Current()->params.x1, 3072.0f);
    EXPECT_EQ(m_log.Count(kRebloat), 1);
    EXPECT_EQ(m_log.Count(kFailed), 1);
    EXPECT_EQ(m_log.Count(L"Creating default map"), 1);
    EXPECT_EQ(Get(1), "<none>");
}

TEST_F(MapStreamTest, CorruptMapIsRebuiltOnlyOnce) {
    // The rebuilt stream fails the same way: its Header is of another version.
    Put(0, Stripped(2));
    Put(1, "ffxq\x03 damaged");
    EXPECT_TRUE(MapLoad(m_name, nullptr, nullptr));
    EXPECT_EQ(m_log.Count(kRebloat), 1);
    EXPECT_EQ(m_log.Count(L"Map incorrect header version (found 2, expected 3)"), 1);
    EXPECT_EQ(m_log.Count(kFailed), 1);
    EXPECT_EQ(m_log.Count(L"Creating default map"), 1);
    EXPECT_EQ(Current()->params.x0, -3072.0f);
}

TEST_F(MapStreamTest, CorruptDownloadLeavesTheStreamAsItWas) {
    MapWFile file = MapWClientFile(1);
    file.Remove(MapWId(MAP_CHUNK_HEADER, 1));
    Put(0, file.Bytes());
    Put(1, "ffxq\x03 damaged");
    EXPECT_TRUE(MapLoad(m_name, nullptr, nullptr));
    EXPECT_EQ(m_log.Count(L"Map '0x001234' missing chunk 'Header Stripped Data'"), 1);
    EXPECT_EQ(Get(1), "ffxq\x03 damaged");
    EXPECT_EQ(m_log.Count(L"Creating default map"), 1);
}

TEST_F(MapStreamTest, DiskMapIsNeverRebuilt) {
    std::wstring path = m_scratch->Folder() + L"\\broken.map";
    HFile        file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileWrite(file, "ffxq\x03 damaged", 13));
    HandleClose(file);
    EXPECT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
    EXPECT_EQ(m_log.Count(L"Attempting to re-bloat"), 0);
    EXPECT_EQ(m_log.Count(L"broken.map' failed to load"), 1);
    EXPECT_EQ(m_log.Count(L"Creating default map"), 1);
}

TEST_F(MapStreamTest, NullNameNeverTouchesTheArchive) {
    // Without an archive any read would fail and say so.
    PropContextSet(nullptr);
    FileArchiveSetDefault(nullptr);
    PropContextSet(m_context);
    EXPECT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->params.x0, -3072.0f);
    EXPECT_TRUE(m_log.Lines().empty());
    EXPECT_TRUE(Calls(MAP_CALL_LOAD).empty());
    EXPECT_EQ(Calls(MAP_CALL_CREATE).size(), 18u);
}

TEST_F(MapStreamTest, SecondLoadFreesTheOldMapAfterTheNewOneIsBuilt) {
    EXPECT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    Map * first = Current();
    MapRecordForTest(true);
    Put(0, Stripped());
    EXPECT_TRUE(MapLoad(m_name, nullptr, nullptr));
    EXPECT_NE(Current(), first);
    const TArray<MapCallForTest> & calls = MapGetCallsForTest();
    unsigned                       lastBuild = 0, firstDestroy = ~0u, destroys = 0;
    for (unsigned i = 0; i < calls.Count(); ++i) {
        if (calls[i].op == MAP_CALL_LOAD || calls[i].op == MAP_CALL_CREATE)
            lastBuild = i;
        if (calls[i].op == MAP_CALL_DESTROY) {
            firstDestroy = firstDestroy == ~0u ? i : firstDestroy;
            ++destroys;
        }
    }
    EXPECT_LT(lastBuild, firstDestroy);
    EXPECT_EQ(destroys, 16u);   // every layer of the old map that has a destroy
}

TEST_F(MapStreamTest, BloatFileWritesTheLoadableStream) {
    std::string stripped = Stripped();
    TArray<u8>  output;
    EXPECT_TRUE(MapBloatFile(MAP_TEST_FILE_ID, (unsigned)stripped.size(), stripped.data(), &output, 0, nullptr));
    std::string written = Get(1);
    EXPECT_EQ(written, std::string((const char *)output.Data(), output.Count()));
    EXPECT_EQ(MapWFile::Find(written, MapWId(MAP_CHUNK_HEADER, 2)), MapWHeader());
    EXPECT_FALSE(MapBloatFile(MAP_TEST_FILE_ID, 0, nullptr, nullptr, 0, nullptr));
    const std::string junk = "not a map";
    EXPECT_FALSE(MapBloatFile(MAP_TEST_FILE_ID, (unsigned)junk.size(), junk.data(), nullptr, 0, nullptr));
    EXPECT_EQ(Get(1), written);
}

// A disk that refuses the write of the expanded stream: the archive takes the
// stream and its commit then fails, the failure kept for the program to tell
// (the writes go out after the call returns), and nothing ends the process.
static unsigned FullDisk (bool write, u64, u32) {
    const unsigned kErrorDiskFull = 112;    // the system's ERROR_DISK_FULL
    return write ? kErrorDiskFull : 0;
}

TEST_F(MapStreamTest, AFullDiskUnderTheExpandedStreamEndsNothing) {
    const std::string stripped = Stripped();
    Put(0, stripped);
    ExeFileArchive * store = FileArchiveGetStore(m_scratch->Handle());
    ASSERT_TRUE(ExeFileArchiveCommitWait(store));
    FileClearWriteFailure();
    NtFileSetIssueHookForTest(FullDisk);
    TArray<u8> output;
    const bool bloated = MapBloatFile(MAP_TEST_FILE_ID, (unsigned)stripped.size(), stripped.data(), &output, 0, nullptr);
    const bool committed = ExeFileArchiveCommitWait(store);
    NtFileSetIssueHookForTest(nullptr);
    EXPECT_TRUE(bloated);
    EXPECT_FALSE(committed);
    EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);
    FileClearWriteFailure();
}

TEST_F(MapStreamTest, DestroyStopsTheSoundsAndClearsTheSlot) {
    SndRecord::Engine sound;
    sound.Start(L"MapStreamTestSound");
    const std::wstring path = sound.WriteSound(L"wind.wav", "wind");
    EXPECT_FALSE(MapIsCreated());
    EXPECT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    EXPECT_TRUE(MapIsCreated());
    MapSetId(77);
    EXPECT_EQ(MapGetId(), 77u);
    HSound wind = SndPlay(path.c_str(), SND_TYPE_BACKGROUND | SND_FLAG_LOOPING);
    ASSERT_EQ(sound.device.Live("wind").size(), 1u);
    const SndRecord::Buffer * buffer = sound.device.Live("wind")[0];
    const i32                 start  = buffer->volume;
    MapDestroy();
    EXPECT_FALSE(MapIsCreated());
    // The world's sounds stop at once and fade out over half a second.
    EXPECT_FALSE(SndIsPlaying(wind));
    SndRecord::ClockMs() += 250;
    SndDecodeRunPassForTest();
    EXPECT_LT(buffer->volume, start);
    EXPECT_GT(buffer->volume, -10000);
    SndRecord::ClockMs() += 300;
    SndDecodeRunPassForTest();
    sound.Frames(1);
    EXPECT_TRUE(buffer->released);
    HandleClose(wind);
    sound.Stop();
    EXPECT_ASSERTION(MapGetId(), "map");
}
