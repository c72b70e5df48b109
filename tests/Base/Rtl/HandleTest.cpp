// HandleTest: tests of the handle table: lookups, reference counts, record procedures, chunks.
#include "Base/Rtl/Handle.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <set>
#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

namespace {

class CCounted : public CRefObj {
public:
    explicit CCounted (int * destroyed) : m_destroyed(destroyed) {}
    ~CCounted () override { ++*m_destroyed; }
private:
    int * m_destroyed;
};

const u32 KEY_CMD  = HANDLE_KEY('c', 'm', 'd', 'd');
const u32 KEY_PROF = HANDLE_KEY('p', 'r', 'o', 'f');

// The table is process-wide: every test starts and must end with no handle open.
class Handle : public ::testing::Test {
protected:
    void SetUp () override { ExpectEmpty(); }
    void TearDown () override { ExpectEmpty(); }

    static void ExpectEmpty () {
        unsigned allocCount = 1, chunkCount = 1;
        HandleGetCounts(&allocCount, &chunkCount);
        ASSERT_EQ(allocCount, 0u) << "handles left open";
        ASSERT_EQ(chunkCount, 0u);
    }

    static unsigned ChunkCount () {
        unsigned chunkCount;
        HandleGetCounts(nullptr, &chunkCount);
        return chunkCount;
    }

    int m_destroyed = 0;
};


} // namespace

TEST_F(Handle, KeyIsFourCharacterCode) {
    EXPECT_EQ(KEY_CMD, 0x636D6464u);
}

TEST_F(Handle, NullHandles) {
    EXPECT_EQ(HandleGetObject(nullptr, KEY_CMD), nullptr);
    EXPECT_EQ(HandleGetObject(nullptr, 0), nullptr);
    EXPECT_EQ(HandleCloseSafe(nullptr), nullptr);
}

TEST_F(Handle, KeyZeroAcceptsAnyKey) {
    CCounted *  object = new CCounted(&m_destroyed);
    HandleRec * any    = HandleCreate(object, "HAny", 0, nullptr, nullptr);
    HandleRec * keyed  = HandleDuplicate(any);
    for (u32 key : { 0u, KEY_CMD, KEY_PROF, HANDLE_KEY_FREE })
        EXPECT_EQ(HandleGetObject(any, key), object) << std::hex << key;
    EXPECT_EQ(keyed->accessKey, 0u);
    HandleClose(keyed);

    keyed = HandleCreate(object, "HCmdParser", KEY_CMD, nullptr, nullptr);
    EXPECT_EQ(HandleGetObject(keyed, KEY_CMD), object);
    HandleClose(keyed);
    HandleClose(any);
    EXPECT_EQ(m_destroyed, 1);
}

TEST_F(Handle, WrongKeyNamesBothKeys) {
    CCounted *  object = new CCounted(&m_destroyed);
    HandleRec * handle = HandleCreate(object, "HCmdParser", KEY_CMD, nullptr, nullptr);
    // The longest object address still fits the 80-character message.
    char text[128];
    snprintf(text, sizeof(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)", KEY_PROF, KEY_CMD,
             0xFFFFFFFFu);
    EXPECT_LE(strlen(text), 79u);
    snprintf(text, sizeof(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)", KEY_PROF, KEY_CMD,
             (u32)(uintptr_t)object);
    EXPECT_ASSERTION(HandleGetObject(handle, KEY_PROF), text);
    HandleClose(handle);
}

TEST_F(Handle, Misuse) {
    struct {
        const char * text;
        void (*run)(int * destroyed);
    } cases[] = {
        { "Assertion: handle\r", [](int *) { HandleClose(nullptr); } },
        { "Assertion: object\r", [](int *) { HandleCreate(nullptr, "HAny", 0, nullptr, nullptr); } },
        // A second handle keeps the chunk, so the closed record is still readable.
        { "Assertion: rec->object\r", [](int * destroyed) {
              CCounted *  object = new CCounted(destroyed);
              HandleRec * keep   = HandleCreate(object, "HAny", KEY_CMD, nullptr, nullptr);
              HandleRec * gone   = HandleDuplicate(keep);
              HandleClose(gone);
              HandleGetObject(gone, KEY_CMD);
          } },
        { "Assertion: rec->object\r", [](int * destroyed) {
              CCounted *  object = new CCounted(destroyed);
              HandleRec * keep   = HandleCreate(object, "HAny", KEY_CMD, nullptr, nullptr);
              HandleRec * gone   = HandleDuplicate(keep);
              HandleClose(gone);
              HandleClose(gone);
          } },
        { "Assertion: !m_refCount\r", [](int * destroyed) {
              CCounted * object = new CCounted(destroyed);
              HandleCreate(object, "HAny", KEY_CMD, nullptr, nullptr);
              delete object;
          } },
    };
    for (auto & c : cases)
        EXPECT_EXIT(c.run(&m_destroyed), ::testing::ExitedWithCode(1), c.text);
}

TEST_F(Handle, DuplicateKeepsObjectUntilLastClose) {
    CCounted *  object = new CCounted(&m_destroyed);
    HandleRec * first  = HandleCreate(object, "HProfile", KEY_PROF, nullptr, nullptr);
    EXPECT_EQ(object->m_refCount, 1);
    HandleRec * second = HandleDuplicate(first);
    EXPECT_NE(second, first);
    EXPECT_EQ(object->m_refCount, 2);
    EXPECT_EQ(HandleGetObject(second, KEY_PROF), object);

    HandleClose(first);
    EXPECT_EQ(m_destroyed, 0);
    EXPECT_EQ(object->m_refCount, 1);
    EXPECT_EQ(HandleGetObject(second, KEY_PROF), object);
    HandleClose(second);
    EXPECT_EQ(m_destroyed, 1);
}

namespace {
struct ProcCall {
    HandleRec * rec;
    HandleRec * newRec;
    CRefObj *   object;     // the record's object during the call
    u32         accessKey;
};
std::vector<ProcCall> s_closeCalls;
std::vector<ProcCall> s_duplicateCalls;

void RecordClose (HandleRec * rec) {
    s_closeCalls.push_back({ rec, nullptr, rec->object, rec->accessKey });
}

void RecordDuplicate (HandleRec * oldRec, HandleRec * newRec) {
    s_duplicateCalls.push_back({ oldRec, newRec, newRec->object, newRec->accessKey });
}
} // namespace

TEST_F(Handle, ProceduresGetTheirRecords) {
    s_closeCalls.clear();
    s_duplicateCalls.clear();
    CCounted *  object = new CCounted(&m_destroyed);
    HandleRec * first  = HandleCreate(object, "HRiff", KEY_CMD, RecordClose, RecordDuplicate);
    EXPECT_TRUE(s_duplicateCalls.empty());

    HandleRec * second = HandleDuplicate(first);
    ASSERT_EQ(s_duplicateCalls.size(), 1u);
    EXPECT_EQ(s_duplicateCalls[0].rec, first);
    EXPECT_EQ(s_duplicateCalls[0].newRec, second);
    // The new record is complete before the procedure sees it.
    EXPECT_EQ(s_duplicateCalls[0].object, object);
    EXPECT_EQ(s_duplicateCalls[0].accessKey, KEY_CMD);
    EXPECT_STREQ(second->typeName, "HRiff");
    EXPECT_EQ(second->closeProc, &RecordClose);
    EXPECT_EQ(second->duplicateProc, &RecordDuplicate);

    HandleClose(second);
    HandleClose(first);
    ASSERT_EQ(s_closeCalls.size(), 2u);
    EXPECT_EQ(s_closeCalls[0].rec, second);
    EXPECT_EQ(s_closeCalls[1].rec, first);
    // The record is already cleared when its close procedure runs.
    for (const ProcCall & call : s_closeCalls) {
        EXPECT_EQ(call.object, nullptr);
        EXPECT_EQ(call.accessKey, HANDLE_KEY_FREE);
    }
    EXPECT_EQ(s_duplicateCalls.size(), 1u);
    EXPECT_EQ(m_destroyed, 1);
}

TEST_F(Handle, LastCloseFreesChunks) {
    CCounted * object = new CCounted(&m_destroyed);
    HandleRec * keep  = HandleCreate(object, "HAny", KEY_CMD, nullptr, nullptr);
    EXPECT_EQ(ChunkCount(), 1u);

    // More than one chunk of live handles, all distinct and all usable.
    std::vector<HandleRec *> handles;
    for (unsigned i = 0; i < 300; ++i)
        handles.push_back(HandleDuplicate(keep));
    EXPECT_EQ(ChunkCount(), 2u);
    EXPECT_EQ(std::set<HandleRec *>(handles.begin(), handles.end()).size(), handles.size());
    for (HandleRec * handle : handles)
        ASSERT_EQ(HandleGetObject(handle, KEY_CMD), object);
    EXPECT_EQ(object->m_refCount, 301);

    for (HandleRec * handle : handles)
        HandleClose(handle);
    // Chunks stay while any handle is open.
    EXPECT_EQ(ChunkCount(), 2u);
    HandleClose(keep);
    EXPECT_EQ(ChunkCount(), 0u);
    EXPECT_EQ(m_destroyed, 1);

    // The next create starts a fresh chunk.
    object = new CCounted(&m_destroyed);
    keep   = HandleCreate(object, "HAny", KEY_CMD, nullptr, nullptr);
    EXPECT_EQ(ChunkCount(), 1u);
    EXPECT_EQ(HandleGetObject(keep, KEY_CMD), object);
    HandleClose(keep);
}

TEST_F(Handle, ClosedRecordWaitsForARoundOfFreeRecords) {
    CCounted *  object = new CCounted(&m_destroyed);
    HandleRec * keep   = HandleCreate(object, "HAny", KEY_CMD, nullptr, nullptr);

    // The first chunk has 255 records left for new handles; closed ones
    // wait on the other list until those are used up.
    std::set<HandleRec *> seen = { keep };
    HandleRec *           last = nullptr;
    for (unsigned i = 0; i < 255; ++i) {
        last = HandleDuplicate(keep);
        EXPECT_TRUE(seen.insert(last).second) << "record reused after " << i << " handles";
        HandleClose(last);
    }
    EXPECT_EQ(ChunkCount(), 1u);
    // Now the lists swap roles: the most recently closed record comes back.
    HandleRec * again = HandleDuplicate(keep);
    EXPECT_EQ(again, last);
    EXPECT_EQ(ChunkCount(), 1u);
    HandleClose(again);
    HandleClose(keep);
}

TEST_F(Handle, ThreadsCreateAndClose) {
    CCounted *  object = new CCounted(&m_destroyed);
    HandleRec * keep   = HandleCreate(object, "HAny", KEY_CMD, nullptr, nullptr);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([keep, object] {
            std::vector<HandleRec *> mine;
            for (unsigned round = 0; round < 50; ++round) {
                for (unsigned i = 0; i < 40; ++i)
                    mine.push_back(HandleDuplicate(keep));
                for (HandleRec * handle : mine) {
                    if (HandleGetObject(handle, KEY_CMD) != object)
                        ADD_FAILURE();
                    HandleClose(handle);
                }
                mine.clear();
            }
        });
    }
    for (std::thread & thread : threads)
        thread.join();
    unsigned allocCount;
    HandleGetCounts(&allocCount, nullptr);
    EXPECT_EQ(allocCount, 1u);
    EXPECT_EQ(object->m_refCount, 1);
    HandleClose(keep);
    EXPECT_EQ(m_destroyed, 1);
}
