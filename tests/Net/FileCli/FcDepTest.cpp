// FcDepTest: reading dependency tables, refusing bad ones whole, and expanding requests in dependency order.
#include "Net/FileCli/FcInt.h"

#include "TestUtil.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A table file of little-endian words, cut short by `cut` bytes.
std::string DepFile (std::initializer_list<u32> words, unsigned cut = 0) {
    std::string bytes;
    for (u32 word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += (char)(word >> shift);
    }
    return bytes.substr(0, bytes.size() - cut);
}

std::string DepFile (const std::vector<u32> & words) {
    std::string bytes((const char *)words.data(), words.size() * sizeof(u32));
    return bytes;
}

std::vector<std::pair<u32, u32>> DepPairs (const TArray<FcDepPair> & pairs) {
    std::vector<std::pair<u32, u32>> out;
    for (const FcDepPair & pair : pairs)
        out.push_back({ pair.fileId, pair.baseId });
    return out;
}

std::vector<std::pair<u32, u32>> DepListAll () {
    TArray<FcDepPair> pairs;
    FcDepListAll(&pairs);
    return DepPairs(pairs);
}

unsigned DepParse (const std::string & bytes) {
    return FcDepParse((unsigned)bytes.size(), bytes.data());
}

// The base ids an expansion gives, after checking that each names its own file.
std::vector<u32> DepExpand (std::initializer_list<u32> baseIds, bool noDepends, SortFileDepend ** state,
                            u32 (*fileOf)(u32)) {
    TArray<FcDepPair> pairs;
    for (u32 baseId : baseIds)
        pairs.Add({ 0xBAD, baseId });
    FcDepExpand(&pairs, state, noDepends);
    std::vector<u32> out;
    for (const FcDepPair & pair : pairs) {
        EXPECT_EQ(pair.fileId, fileOf(pair.baseId)) << "base id " << pair.baseId;
        out.push_back(pair.baseId);
    }
    return out;
}

class FcDepTest : public ::testing::Test {
protected:
    void SetUp () override { FcDepClear(); }
    void TearDown () override {
        FcDepFreeState(m_state);
        FcDepClear();
    }
    SortFileDepend * m_state = nullptr;
};

} // namespace

// Every fault of a table file is refused whole: nothing reaches the table,
// and the listing of the same data refuses it too.
TEST_F(FcDepTest, TableFilesAcceptedOrRefusedWhole) {
    const struct {
        const char *                     name;
        std::string                      bytes;
        unsigned                         code;
        std::vector<std::pair<u32, u32>> entries;  // {file id, base id} when accepted
    } cases[] = {
        { "nothing", "", FC_DEP_SHORT, {} },
        { "reserved word cut", DepFile({ 0 }, 1), FC_DEP_SHORT, {} },
        { "reserved word alone", DepFile({ 0 }), FC_DEP_OK, {} },
        { "reserved word not 0", DepFile({ 1, 5, 6, 0 }), FC_DEP_RESERVED, {} },
        { "entry of the file id only", DepFile({ 0, 5 }), FC_DEP_SHORT, {} },
        { "entry's base id cut", DepFile({ 0, 5, 6 }, 1), FC_DEP_SHORT, {} },
        { "bytes after the last entry", DepFile({ 0, 5, 6, 0, 7 }), FC_DEP_SHORT, {} },
        { "file id 0", DepFile({ 0, 0, 6, 0 }), FC_DEP_ZERO_FILE, {} },
        { "base id 0", DepFile({ 0, 5, 0, 0 }), FC_DEP_ZERO_BASE, {} },
        { "file id 0 after a good entry", DepFile({ 0, 5, 6, 0, 0, 7, 0 }), FC_DEP_ZERO_FILE, {} },
        { "entry ends at the end without terminator", DepFile({ 0, 5, 6 }), FC_DEP_UNTERMINATED, {} },
        { "dependencies run to the end", DepFile({ 0, 9, 7, 0, 5, 6, 7 }), FC_DEP_UNTERMINATED, {} },
        { "terminator cut", DepFile({ 0, 5, 6, 0 }, 2), FC_DEP_UNTERMINATED, {} },
        { "base id twice", DepFile({ 0, 5, 6, 0, 9, 7, 0, 8, 6, 0 }), FC_DEP_DUPLICATE, {} },
        { "dependency on an absent base id", DepFile({ 0, 5, 6, 7, 0 }), FC_DEP_UNKNOWN_DEP, {} },
        { "dependency on itself", DepFile({ 0, 5, 6, 6, 0 }), FC_DEP_CYCLE, {} },
        { "cycle of three", DepFile({ 0, 5, 6, 7, 0, 9, 7, 8, 0, 4, 8, 6, 0 }), FC_DEP_CYCLE, {} },
        { "cycle below an acyclic head", DepFile({ 0, 1, 2, 3, 0, 4, 3, 4, 0, 5, 4, 3, 0 }), FC_DEP_CYCLE, {} },
        { "dependencies named before and after their entries",
          DepFile({ 0, 5, 6, 7, 0, 9, 7, 0, 4, 8, 6, 7, 0 }), FC_DEP_OK, { { 5, 6 }, { 9, 7 }, { 4, 8 } } },
        { "shared dependency", DepFile({ 0, 1, 10, 30, 0, 2, 20, 30, 0, 3, 30, 0 }), FC_DEP_OK,
          { { 1, 10 }, { 2, 20 }, { 3, 30 } } },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        TArray<FcDepPair> listed;
        listed.Add({ 0xAA, 0xBB });
        bool listedOk = FcDepListFile((unsigned)c.bytes.size(), c.bytes.data(), &listed);
        // What the array held before stays; entries come only with success.
        std::vector<std::pair<u32, u32>> expectedListing = { { 0xAA, 0xBB } };
        expectedListing.insert(expectedListing.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(listedOk, c.code == FC_DEP_OK);
        EXPECT_EQ(DepPairs(listed), expectedListing);

        EXPECT_EQ(DepParse(c.bytes), c.code);
        EXPECT_EQ(DepListAll(), c.entries);
        FcDepClear();
    }
}

// A second table is checked against the one in memory; refusing it leaves
// the first as it was.
TEST_F(FcDepTest, LaterTableMeetsTheTableInMemory) {
    ASSERT_EQ(DepParse(DepFile({ 0, 1, 10, 0, 2, 20, 10, 0 })), (unsigned)FC_DEP_OK);
    const std::vector<std::pair<u32, u32>> first = { { 1, 10 }, { 2, 20 } };

    EXPECT_EQ(DepParse(DepFile({ 0, 3, 30, 0, 4, 20, 0 })), (unsigned)FC_DEP_DUPLICATE);
    EXPECT_EQ(DepParse(DepFile({ 0, 3, 30, 40, 0 })), (unsigned)FC_DEP_UNKNOWN_DEP);
    EXPECT_EQ(DepParse(DepFile({ 0, 3, 30, 0, 5 })), (unsigned)FC_DEP_SHORT);
    EXPECT_EQ(DepListAll(), first);

    ASSERT_EQ(DepParse(DepFile({ 0, 3, 30, 20, 0 })), (unsigned)FC_DEP_OK);
    EXPECT_EQ(DepListAll(), (std::vector<std::pair<u32, u32>>{ { 1, 10 }, { 2, 20 }, { 3, 30 } }));
    EXPECT_EQ(DepExpand({ 30 }, false, &m_state, [](u32 baseId) { return baseId / 10; }),
              (std::vector<u32>{ 10, 20, 30 }));
}

TEST_F(FcDepTest, ExpansionOrder) {
    // A and B on C; E on F then G; H on A then B; file id = base id + 0x100.
    enum : u32 { A = 0xA, B = 0xB, C = 0xC, E = 0xE, F = 0xF, G = 0x10, H = 0x11, ABSENT = 0x99 };
    ASSERT_EQ(DepParse(DepFile({ 0, A + 0x100, A, C, 0, B + 0x100, B, C, 0, C + 0x100, C, 0, E + 0x100, E, F, G, 0,
                                 F + 0x100, F, 0, G + 0x100, G, 0, H + 0x100, H, A, B, 0 })),
              (unsigned)FC_DEP_OK);
    auto fileOf = [](u32 baseId) { return baseId + 0x100; };
    const struct {
        const char *                    name;
        std::initializer_list<u32>      asked;
        bool                            noDepends;
        std::vector<u32>                expanded;
    } cases[] = {
        { "two on one", { A, B }, false, { C, A, B } },
        { "dependencies in reverse order", { E }, false, { G, F, E } },
        { "shared below two", { H }, false, { C, B, A, H } },
        { "asked twice", { A, A }, false, { C, A } },
        { "dependency asked first", { C, A }, false, { C, A } },
        { "dependency asked after", { A, C, B }, false, { C, A, B } },
        { "absent dropped", { ABSENT, B, ABSENT }, false, { C, B } },
        { "nothing known", { ABSENT }, false, {} },
        { "no dependencies", { E, ABSENT, A, E }, true, { E, A } },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        // One state serves every expansion of a pass; each expansion
        // de-duplicates only within itself.
        EXPECT_EQ(DepExpand(c.asked, c.noDepends, &m_state, fileOf), c.expanded);
    }
    EXPECT_NE(m_state, nullptr);
}

// Long chains and densely shared dependencies: each file is reached and
// emitted once, without recursion deep enough to exhaust the stack and
// without walking shared dependencies again (which would never finish here).
TEST_F(FcDepTest, LongChainsAndSharedDependencies) {
    const u32 chain = 200000;
    // Entry i (base id i + 1) depends on base id i and, below the top rung,
    // on base id i - 1 as well: a ladder that a walk without de-duplication
    // climbs in exponential time. Closed, the first rung depends on the top.
    auto ladder = [chain](bool closed) {
        std::vector<u32> words = { 0 };
        for (u32 i = 0; i < chain; ++i) {
            words.push_back(i + 1 + 0x100);
            words.push_back(i + 1);
            if (i == 0 && closed)
                words.push_back(chain);
            if (i >= 1)
                words.push_back(i);
            if (i >= 2)
                words.push_back(i - 1);
            words.push_back(0);
        }
        return DepFile(words);
    };
    ASSERT_EQ(DepParse(ladder(false)), (unsigned)FC_DEP_OK);
    std::vector<u32> expanded = DepExpand({ chain }, false, &m_state, [](u32 baseId) { return baseId + 0x100; });
    ASSERT_EQ(expanded.size(), (size_t)chain);
    for (u32 i = 0; i < chain; ++i)
        ASSERT_EQ(expanded[i], i + 1) << "at " << i;

    // The same ladder closed into a cycle at its far end is refused whole.
    FcDepClear();
    EXPECT_EQ(DepParse(ladder(true)), (unsigned)FC_DEP_CYCLE);
    EXPECT_TRUE(DepListAll().empty());
}
