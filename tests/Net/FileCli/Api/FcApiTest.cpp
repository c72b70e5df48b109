// FcApiTest: the file client's request logic over stand-ins for its server layer, table and archive writer, which replace those parts when this program links.
// The in-flight window, shared files, unknown ids, cancellation, refused files, repeated requests and the table load.
#include "Net/FileCli/FcInt.h"
#include "Net/FileCli/FileCli.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The world the request logic sees: what the server was asked, what the
// table knows and what the archive holds. The table timer calls in on its
// own thread, so every look goes through the mutex.
struct ApiWorld {
    std::recursive_mutex                 mutex;
    std::vector<std::vector<FcFilePair>> batches;
    int                                  cancels = 0;
    int                                  drops   = 0;
    bool                                 transfersActive = false;
    std::map<u32, std::vector<u32>>      depends;     // base id -> the base ids it needs
    std::map<u32, u32>                   fileOf;      // base id -> current file id
    std::set<u32>                        present;     // file ids held in their current version
    std::set<u32>                        pending;     // file ids whose data waits in the archive
    std::map<u32, u32>                   deltaOf;     // file id -> delta base offered
    bool                                 storeOnHandOver = true;
    bool                                 loseOnTransfers = false;  // once, when transfers start
    std::vector<u32>                     handed;      // file ids given to the archive writer
    int                                  relinks = 0;
};
ApiWorld * g_apiWorld;

std::vector<std::vector<FcFilePair>> ApiBatches () {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    return g_apiWorld->batches;
}

} // namespace

//============================================================================
// The stand-ins: this program links them in place of the server layer, the
// dependency table and the archive writer.
//============================================================================
void     FcSrvInitialize (bool) {}
void     FcSrvShutdown () {}
unsigned FcSrvGetState () { return FILECLI_STATE_CONNECTED; }
void     FcSrvGetProgress (u32 * fileBytes, u32 * fileSize, u32 * totalBytes) {
    *fileBytes = *fileSize = *totalBytes = 0;
}
void FcSrvSetTransfersActive (bool active) {
    bool lose;
    {
        std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
        g_apiWorld->transfersActive = active;
        lose                        = active && g_apiWorld->loseOnTransfers;
        g_apiWorld->loseOnTransfers = false;
    }
    // The server layer hands over its notices when it leaves its lock: here,
    // inside the client's own walk.
    if (lose)
        FcOnServerInfo(0, 0, 0);
}
void FcSrvSendRequest (const FcFilePair * pairs, unsigned count) {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    g_apiWorld->batches.emplace_back(pairs, pairs + count);
}
void FcSrvSendCancelAll () {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    ++g_apiWorld->cancels;
}
void FcSrvSetProfile (unsigned) {}
void FcSrvDropCurrent () {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    ++g_apiWorld->drops;
}
unsigned FcSrvGetClientPort () { return 6112; }

// A table's content is one byte: the parse code it stands for.
unsigned FcDepParse (unsigned bytes, const void * data) { return bytes ? *(const u8 *)data : 1; }

static void ApiDepWalk (u32 baseId, bool noDepends, std::set<u32> * seen, TArray<FcDepPair> * out) {
    auto file = g_apiWorld->fileOf.find(baseId);
    if (file == g_apiWorld->fileOf.end() || !seen->insert(baseId).second)
        return;
    if (!noDepends) {
        for (u32 depend : g_apiWorld->depends[baseId])
            ApiDepWalk(depend, false, seen, out);
    }
    out->Add(FcDepPair{ file->second, baseId });
}
void FcDepExpand (TArray<FcDepPair> * pairs, SortFileDepend **, bool noDepends) {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    TArray<FcDepPair> out;
    std::set<u32>     seen;
    for (const FcDepPair & pair : *pairs)
        ApiDepWalk(pair.baseId, noDepends, &seen, &out);
    *pairs = out;
}
void FcDepFreeState (SortFileDepend *) {}
void FcDepListAll (TArray<FcDepPair> * pairs) {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    for (auto & entry : g_apiWorld->fileOf)
        pairs->Add(FcDepPair{ entry.second, entry.first });
}
void FcDepClear () {}

bool FcArchiveCheck (SortFileDepend **, unsigned, u32 fileId, u32, u32 * deltaBase, bool * pending) {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    if (g_apiWorld->present.count(fileId))
        return true;
    *deltaBase = g_apiWorld->deltaOf.count(fileId) ? g_apiWorld->deltaOf[fileId] : 0;
    *pending   = g_apiWorld->pending.count(fileId) != 0;
    return false;
}
void FcArchiveHandOver (u32 fileId, u32, u32, u32, u32, void * data) {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    g_apiWorld->handed.push_back(fileId);
    if (g_apiWorld->storeOnHandOver)
        g_apiWorld->present.insert(fileId);
    MemFree(data);
}
unsigned FcArchiveStep (FcArchiveList, bool) { return FC_STEP_NOTHING; }
void     FcArchiveStart (HArchive, HArchive) {}
void     FcArchiveStop () {}
void     FcArchiveSetMode (unsigned, bool) {}
void     FcArchiveDemoteAll () {}
void     FcArchiveRelink () {
    std::lock_guard<std::recursive_mutex> hold(g_apiWorld->mutex);
    ++g_apiWorld->relinks;
}

namespace {

const u32 kApiBuild = 0x300;
const u32 kApiTable = 0x2001;

// Base ids 0x3000 + n stand for file ids 0x5000 + n.
u32 ApiFile (u32 baseId) { return baseId - 0x3000 + 0x5000; }

bool ApiWaitFor (bool (*done)()) {
    for (DWORD start = GetTickCount(); !done();) {
        if (GetTickCount() - start > 20000)
            return false;
        Sleep(2);
    }
    return true;
}

class FcApiTest : public ::testing::Test {
protected:
    void SetUp () override {
        g_apiWorld = &m_world;
        m_context = PropContextCreate(PROP_FLAG_NO_CREATE);
        PropContextSet(m_context);
    }
    void TearDown () override {
        if (m_started)
            FcShutdown();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        g_apiWorld = nullptr;
    }

    void Start (HArchive primary = nullptr, HArchive snapshot = nullptr) {
        FcInitialize(primary, snapshot, false);
        m_started = true;
    }
    void Know (u32 baseId, std::vector<u32> depends = {}) {
        m_world.fileOf[baseId]  = ApiFile(baseId);
        m_world.depends[baseId] = depends;
    }
    // A server answers and the table is handed over as the archive writer would.
    void StartWithTable () {
        Start();
        FcOnServerInfo(kApiBuild, kApiTable, 0);
        u8 ok = 0;
        FcOnDependTable(FC_BASE_DEPEND_TABLE, &ok, 1);
    }
    bool Deliver (u32 fileId) {
        void * data = MemAlloc(4, MEM_ZERO, __FILE__, __LINE__);
        return FcOnFileReceived(fileId, 0x1234, 4, 4, data);
    }
    static std::vector<u32> Ids (const std::vector<FcFilePair> & batch) {
        std::vector<u32> ids;
        for (const FcFilePair & pair : batch)
            ids.push_back(pair.fileId);
        return ids;
    }

    ApiWorld      m_world;
    PropContext * m_context = nullptr;
    bool          m_started = false;
};

TEST_F(FcApiTest, FortyFilesGoOutAsTwoBatchesThenTheRestAfterSixteenArrive) {
    StartWithTable();
    std::vector<u32> bases;
    for (u32 n = 0; n < 40; ++n) {
        Know(0x3000 + n);
        bases.push_back(0x3000 + n);
    }
    unsigned sequence = FcRequest(bases.data(), (unsigned)bases.size(), 1);

    std::vector<std::vector<FcFilePair>> batches = ApiBatches();
    ASSERT_EQ(batches.size(), 2u);
    for (unsigned b = 0; b < 2; ++b) {
        ASSERT_EQ(batches[b].size(), 16u);
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_EQ(batches[b][i].fileId, ApiFile(0x3000 + b * 16 + i));
    }
    EXPECT_TRUE(m_world.transfersActive);

    for (u32 n = 0; n < 15; ++n)
        ASSERT_TRUE(Deliver(ApiFile(0x3000 + n)));
    EXPECT_EQ(ApiBatches().size(), 2u) << "a batch goes out only when a whole one fits";
    ASSERT_TRUE(Deliver(ApiFile(0x3000 + 15)));
    batches = ApiBatches();
    ASSERT_EQ(batches.size(), 3u);
    std::vector<u32> rest;
    for (u32 n = 32; n < 40; ++n)
        rest.push_back(ApiFile(0x3000 + n));
    EXPECT_EQ(Ids(batches[2]), rest);

    for (u32 n = 16; n < 40; ++n) {
        EXPECT_EQ(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_CONNECTED);
        ASSERT_TRUE(Deliver(ApiFile(0x3000 + n)));
    }
    EXPECT_EQ(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_DONE);
    EXPECT_FALSE(m_world.transfersActive);
    FcProgress progress;
    EXPECT_EQ(FcGetProgress(&progress), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(progress.downloadIndex, progress.totalFileCount);
}

TEST_F(FcApiTest, SharedFilesAreAskedOnceAndDependenciesComeFirst) {
    StartWithTable();
    Know(0x3001);
    Know(0x3002, { 0x3003 });
    Know(0x3003);
    u32      first[]  = { 0x3001, 0x3002 };
    u32      second[] = { 0x3002 };
    unsigned a = FcRequest(first, 2, 1);
    unsigned b = FcRequest(second, 1, 1);
    ASSERT_NE(a, b);

    std::vector<u32> asked;
    for (const std::vector<FcFilePair> & batch : ApiBatches())
        for (const FcFilePair & pair : batch)
            asked.push_back(pair.fileId);
    EXPECT_EQ(asked, (std::vector<u32>{ ApiFile(0x3001), ApiFile(0x3003), ApiFile(0x3002) }));

    ASSERT_TRUE(Deliver(ApiFile(0x3003)));
    ASSERT_TRUE(Deliver(ApiFile(0x3002)));
    EXPECT_EQ(FcGetRequestState(a), (unsigned)FILECLI_STATE_CONNECTED);
    EXPECT_EQ(FcGetRequestState(b), (unsigned)FILECLI_STATE_DONE);
    ASSERT_TRUE(Deliver(ApiFile(0x3001)));
    EXPECT_EQ(FcGetRequestState(a), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(FcGetRequestState(0), (unsigned)FILECLI_STATE_DONE);
}

TEST_F(FcApiTest, FilesTheArchiveHoldsOrTheTableLacksFinishWithoutTransfer) {
    StartWithTable();
    FcProgress before;
    FcGetProgress(&before);
    Know(0x3001);
    Know(0x3002);
    m_world.present.insert(ApiFile(0x3001));
    m_world.pending.insert(ApiFile(0x3002));
    struct Case {
        const char *     name;
        std::vector<u32> bases;
        bool             done;
    } cases[] = {
        { "unknown base ids", { 0x3777, 0x3778 }, true },
        { "held in the archive", { 0x3001 }, true },
        { "data waiting in the archive", { 0x3002 }, false },
    };
    for (const Case & c : cases) {
        unsigned sequence = FcRequest(c.bases.data(), (unsigned)c.bases.size(), 2);
        EXPECT_EQ(FcGetRequestState(sequence) == FILECLI_STATE_DONE, c.done) << c.name;
    }
    EXPECT_TRUE(ApiBatches().empty()) << "nothing is asked of the server";

    // The waiting data is stored by the archive writer: its step ends the task.
    m_world.pending.clear();
    m_world.present.insert(ApiFile(0x3002));
    FcOnArchiveStep(true);
    EXPECT_EQ(FcGetRequestState(0), (unsigned)FILECLI_STATE_DONE);
    FcProgress progress;
    EXPECT_EQ(FcGetProgress(&progress), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(progress.noTransferCount - before.noTransferCount, 1u) << "only the waiting data";
    EXPECT_EQ(progress.totalFileCount - before.totalFileCount, 1u);
}

TEST_F(FcApiTest, ARequestBeforeAnyServerGoesOutAfterTheTableArrives) {
    Start();
    Know(0x3001, { 0x3002 });
    Know(0x3002);
    u32      bases[] = { 0x3001 };
    unsigned sequence = FcRequest(bases, 1, 1);
    EXPECT_TRUE(ApiBatches().empty());
    FcProgress progress;
    FcGetProgress(&progress);
    EXPECT_EQ(progress.waiting, 1u);

    // The table is not in the (absent) archive: it is downloaded first.
    FcOnServerInfo(kApiBuild, kApiTable, 0);
    ASSERT_TRUE(ApiWaitFor([] { return !ApiBatches().empty(); }));
    std::vector<std::vector<FcFilePair>> batches = ApiBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Ids(batches[0]), std::vector<u32>{ kApiTable });

    ASSERT_TRUE(Deliver(kApiTable));
    EXPECT_EQ(ApiBatches().size(), 1u) << "base ids wait until the table is parsed";
    u8 ok = 0;
    FcOnDependTable(FC_BASE_DEPEND_TABLE, &ok, 1);
    EXPECT_EQ(m_world.relinks, 1);
    batches = ApiBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(Ids(batches[1]), (std::vector<u32>{ ApiFile(0x3002), ApiFile(0x3001) }));
    FcGetProgress(&progress);
    EXPECT_EQ(progress.waiting, 0u);
    unsigned build = 0;
    EXPECT_EQ(FcGetBuild(&build), (unsigned)FILECLI_STATE_DONE);
    EXPECT_EQ(build, kApiBuild);
    EXPECT_NE(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_DONE);
}

TEST_F(FcApiTest, CancelTakesFilesInFlightUntilTheAcknowledgement) {
    StartWithTable();
    std::vector<u32> bases;
    for (u32 n = 0; n < 4; ++n) {
        Know(0x3000 + n);
        bases.push_back(0x3000 + n);
    }
    unsigned sequence = FcRequest(bases.data(), 4, 1);
    FcCancel(sequence);
    EXPECT_EQ(m_world.cancels, 1);
    EXPECT_EQ(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_DONE);

    // Still in flight: taken. The server says it was sending the second file
    // when the cancel reached it, so that one is still taken; the rest is gone.
    EXPECT_TRUE(Deliver(ApiFile(0x3000)));
    FcOnCancelAck(ApiFile(0x3001));
    EXPECT_TRUE(Deliver(ApiFile(0x3001)));
    EXPECT_FALSE(Deliver(ApiFile(0x3002)));
    EXPECT_FALSE(Deliver(ApiFile(0x3003)));
    EXPECT_EQ(m_world.handed, (std::vector<u32>{ ApiFile(0x3000), ApiFile(0x3001) }));
    EXPECT_FALSE(m_world.transfersActive);

    // A later request asks again for what is still missing.
    unsigned again = FcRequest(&bases[2], 1, 1);
    std::vector<std::vector<FcFilePair>> batches = ApiBatches();
    EXPECT_EQ(Ids(batches.back()), std::vector<u32>{ ApiFile(0x3002) });
    EXPECT_TRUE(Deliver(ApiFile(0x3002)));
    EXPECT_EQ(FcGetRequestState(again), (unsigned)FILECLI_STATE_DONE);
}

TEST_F(FcApiTest, FilesNotInFlightNeverReachTheArchiveWriter) {
    StartWithTable();
    Know(0x3001);
    u32 bases[] = { 0x3001 };
    FcRequest(bases, 1, 1);
    m_world.storeOnHandOver = false;  // still wanted after it arrives
    struct Case {
        const char * name;
        u32          fileId;
        bool         taken;
    } cases[] = {
        { "asked for", ApiFile(0x3001), true },
        { "sent twice", ApiFile(0x3001), false },
        { "never asked for", ApiFile(0x3009), false },
        { "a cancel marker's id", 0, false },
    };
    for (const Case & c : cases)
        EXPECT_EQ(Deliver(c.fileId), c.taken) << c.name;
    EXPECT_EQ(m_world.handed, std::vector<u32>{ ApiFile(0x3001) });
}

TEST_F(FcApiTest, ACorruptFileIsAskedAgainWholeAndTheSecondChangesServers) {
    StartWithTable();
    Know(0x3001);
    m_world.deltaOf[ApiFile(0x3001)] = 0x80004444;
    m_world.storeOnHandOver          = false;
    u32      bases[] = { 0x3001 };
    unsigned sequence = FcRequest(bases, 1, 1);
    std::vector<std::vector<FcFilePair>> batches = ApiBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0][0].deltaBase, 0x80004444u);

    for (int failure = 1; failure <= 2; ++failure) {
        ASSERT_TRUE(Deliver(ApiFile(0x3001)));
        FcRequestAgain(ApiFile(0x3001), 0x3001);
        batches = ApiBatches();
        ASSERT_EQ(batches.size(), 1u + failure);
        EXPECT_EQ(batches.back()[0].fileId, ApiFile(0x3001));
        EXPECT_EQ(batches.back()[0].deltaBase, 0u) << "failure " << failure;
        EXPECT_EQ(m_world.drops, failure - 1) << "failure " << failure;
    }
    m_world.storeOnHandOver = true;
    ASSERT_TRUE(Deliver(ApiFile(0x3001)));
    EXPECT_EQ(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_DONE);
}

TEST_F(FcApiTest, LosingTheServerAsksAgainOfTheNext) {
    StartWithTable();
    Know(0x3001);
    Know(0x3002);
    u32 bases[] = { 0x3001, 0x3002 };
    FcRequest(bases, 2, 1);
    FcOnServerInfo(0, 0, 0);
    EXPECT_FALSE(Deliver(ApiFile(0x3001))) << "nothing is in flight without a server";
    EXPECT_EQ(ApiBatches().size(), 1u);
    FcOnServerInfo(kApiBuild + 1, kApiTable, 0);
    std::vector<std::vector<FcFilePair>> batches = ApiBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].size(), 2u);
    unsigned build = 0;
    FcGetBuild(&build);
    EXPECT_EQ(build, kApiBuild) << "the first server's build stays";
}

TEST_F(FcApiTest, AServerLostInsideTheWalkLeavesNothingStuckInFlight) {
    StartWithTable();
    std::vector<u32> bases;
    for (u32 n = 0; n < 20; ++n) {
        Know(0x3000 + n);
        bases.push_back(0x3000 + n);
    }
    m_world.loseOnTransfers = true;
    unsigned sequence = FcRequest(bases.data(), 20, 1);
    EXPECT_FALSE(Deliver(ApiFile(0x3000))) << "nothing is in flight without a server";
    EXPECT_FALSE(m_world.transfersActive);

    size_t before = ApiBatches().size();
    FcOnServerInfo(kApiBuild, kApiTable, 0);
    std::vector<std::vector<FcFilePair>> batches = ApiBatches();
    std::vector<u32>                     asked;
    for (size_t b = before; b < batches.size(); ++b)
        for (const FcFilePair & pair : batches[b])
            asked.push_back(pair.fileId);
    EXPECT_EQ(asked.size(), 20u) << "every file is asked of the next server";
    for (u32 n = 0; n < 20; ++n)
        ASSERT_TRUE(Deliver(ApiFile(0x3000 + n))) << n;
    EXPECT_EQ(FcGetRequestState(sequence), (unsigned)FILECLI_STATE_DONE);
}

TEST_F(FcApiTest, PriorityOrdersTasksAndInternalRequestsGoFirst) {
    StartWithTable();
    std::vector<u32> low, high;
    for (u32 n = 0; n < 20; ++n) {
        Know(0x3000 + n);
        Know(0x3100 + n);
        low.push_back(0x3000 + n);
        high.push_back(0x3100 + n);
    }
    // Fill the window, then queue a low and a high task and the executable.
    std::vector<u32> fill;
    for (u32 n = 0; n < 32; ++n) {
        Know(0x3200 + n);
        fill.push_back(0x3200 + n);
    }
    FcRequest(fill.data(), 32, 1);
    FcRequest(low.data(), 1, 0);
    FcRequest(high.data() , 1, 2);
    FcRequestProgram();
    for (u32 n = 0; n < 16; ++n)
        ASSERT_TRUE(Deliver(ApiFile(0x3200 + n)));
    std::vector<u32> next = Ids(ApiBatches().back());
    ASSERT_GE(next.size(), 3u);
    EXPECT_EQ(next[0], kApiBuild);
    EXPECT_EQ(next[1], ApiFile(0x3100));
    EXPECT_EQ(next[2], ApiFile(0x3000));
}

TEST_F(FcApiTest, MisuseIsFatal) {
    Start();
    u32        zero[] = { 0 };
    FcProgress progress;
    EXPECT_ASSERTION(FcRequestProgram(), "s_programFileId");
    EXPECT_ASSERTION(FcRequest(zero, 1, 1), "baseId");
    EXPECT_ASSERTION(FcGetProgress(nullptr), "progress");
    EXPECT_ASSERTION(FcOnDependTable(FC_BASE_RESERVED_TABLE, &zero, 1), "No valid case for switch variable 'baseId'");
    (void)progress;
}

//============================================================================
// The table load from the archives
//============================================================================
// An archive of the test's own on disk, closed again before a death test's
// child opens it.
class ApiArchive {
public:
    ApiArchive (const std::wstring & folder, const wchar_t * name) : m_path(folder + L"\\" + name) {}
    ~ApiArchive () { Close(); }
    HArchive Open () {
        unsigned error = 0;
        m_archive      = FileArchiveOpen(m_path.c_str(), FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_NE(m_archive, nullptr) << "error " << error;
        return m_archive;
    }
    void Close () { m_archive = HandleCloseSafe(m_archive); }
    void Put (FileId id, u8 byte) {
        HFile file = FileOpenArchive(m_archive, id, 0, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileWrite(file, &byte, 1));
        HandleClose(file);
    }
    HArchive m_archive = nullptr;

private:
    std::wstring m_path;
};

TEST_F(FcApiTest, TheTableLoadsFromTheSnapshotOrThePrimaryOrIsDownloaded) {
    // A table byte is its parse code; -1 leaves the table out of that archive.
    struct Case {
        const char * name;
        int          snapshot;
        int          primary;
        bool         loaded;
        int          corruptLines;
    } cases[] = {
        { "snapshot", 0, -1, true, 0 },
        { "corrupt snapshot, primary", 3, 0, true, 1 },
        { "neither", -1, -1, false, 0 },
    };
    std::wstring folder = TestScratchFolder(L"FcApiTableLoad");
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        ApiWorld world;
        g_apiWorld = &world;
        world.fileOf[0x3001] = ApiFile(0x3001);
        ApiArchive snapshot(folder, (std::wstring(L"snap") + std::to_wstring(&c - cases) + L".dat").c_str());
        ApiArchive primary(folder, (std::wstring(L"prim") + std::to_wstring(&c - cases) + L".dat").c_str());
        snapshot.Open();
        primary.Open();
        if (c.snapshot >= 0)
            snapshot.Put(kApiTable, (u8)c.snapshot);
        if (c.primary >= 0)
            primary.Put(kApiTable, (u8)c.primary);

        CTestLogCapture log;
        FcInitialize(primary.m_archive, snapshot.m_archive, false);
        u32 bases[] = { 0x3001 };
        FcRequest(bases, 1, 1);
        FcOnServerInfo(kApiBuild, kApiTable, 0);
        ASSERT_TRUE(ApiWaitFor([] { return !ApiBatches().empty(); }));
        u32 first = ApiBatches()[0][0].fileId;
        EXPECT_EQ(first, c.loaded ? ApiFile(0x3001) : kApiTable);
        EXPECT_EQ(world.relinks, c.loaded ? 1 : 0);
        EXPECT_EQ(log.Count(L"Static archive contained corrupt depend table for file 8193. Attempting to load from "
                            L"primary archive."),
                  c.corruptLines);
        FcShutdown();
        g_apiWorld = &m_world;
    }
    TestRemoveTree(folder);
}

// The table arrives by download (the server's answer alone starts no load),
// or is found in the archive by the load the first request starts.
void ApiDieOfTable (ApiArchive * primary, u8 code, bool download) {
    FcInitialize(primary->Open(), nullptr, false);
    if (download) {
        FcOnServerInfo(kApiBuild, kApiTable, 0);
        FcOnDependTable(FC_BASE_DEPEND_TABLE, &code, 1);
    }
    else {
        u32 bases[] = { 0x3001 };
        FcRequest(bases, 1, 1);
        FcOnServerInfo(kApiBuild, kApiTable, 0);
    }
    Sleep(30000);
}

TEST_F(FcApiTest, ACorruptTableIsRemovedAndEndsTheProgram) {
    // Through the primary archive on the table timer, and as a download.
    struct Case {
        const char * name;
        u8           code;
        bool         download;
    } cases[] = {
        { "cut short, in the archive", 1, false },
        { "a base id twice, downloaded", 6, true },
        { "a cycle, downloaded", 8, true },
    };
    std::wstring folder = TestScratchFolder(L"FcApiTableCorrupt");
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        ApiArchive primary(folder, (std::wstring(L"prim") + std::to_wstring(c.code) + L".dat").c_str());
        primary.Open();
        primary.Put(kApiTable, c.code);
        EXPECT_TRUE(FileArchiveGetStore(primary.m_archive) != nullptr);
        HFile link = FileOpenArchive(primary.m_archive, FC_BASE_DEPEND_TABLE, 0, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(FileWrite(link, &c.code, 1));
        HandleClose(link);
        primary.Close();

        char text[64];
        snprintf(text, sizeof(text), "File 0x2001:0x1001 corrupt (%u)", c.code);
        EXPECT_EXIT(ApiDieOfTable(&primary, c.code, c.download), ::testing::ExitedWithCode(1), TestRegexEscape(text));

        primary.Open();
        EXPECT_FALSE(FileArchiveFileExists(primary.m_archive, kApiTable, 0)) << "the table is removed";
        EXPECT_FALSE(FileArchiveFileExists(primary.m_archive, FC_BASE_DEPEND_TABLE, 0));
        primary.Close();
    }
    TestRemoveTree(folder);
}

}  // namespace
