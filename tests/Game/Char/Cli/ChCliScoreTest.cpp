// ChCliScoreTest: the score history: whole histories and single time slices from the server's value lists, the readings of the score chart, and the lists that do not fit.
#include "Game/Char/Cli/ChCliScore.h"

#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Values first, first + 1, ...
std::vector<u32> ScRun (u32 first, unsigned count) {
    std::vector<u32> values(count);
    for (unsigned i = 0; i < count; ++i)
        values[i] = first + i;
    return values;
}

class ChCliScoreTest : public ::testing::Test {
protected:
    void SetUp () override { m_module = ScoreCreate(); }
    void TearDown () override { ScoreDestroy(m_module); }

    bool History (u32 sliceCount, u32 mask, const std::vector<u32> & values) {
        return ScoreSetHistory(m_module, sliceCount, mask, (u32)values.size(), values.data());
    }
    bool Slice (u32 timeSlice, u32 mask, const std::vector<u32> & values) {
        return ScoreAddSlice(m_module, timeSlice, mask, (u32)values.size(), values.data());
    }

    // The indexes the chart lists from cursor 0, and the cursor at the end.
    std::vector<u32> Listed (u32 * endCursor = nullptr) {
        std::vector<u32> listed;
        u32              cursor = 0;
        while (u32 index = ScoreEnum(m_module, &cursor))
            listed.push_back(index);
        if (endCursor)
            *endCursor = cursor;
        return listed;
    }

    std::vector<u32> Column (u32 index, unsigned column) {
        TArray<u32> out;
        ScoreGetHistory(m_module, index, column, &out);
        return std::vector<u32>(out.begin(), out.end());
    }

    // Every stored value of indexes 0..count-1 and the slice count.
    std::vector<u32> Snapshot (u32 count) {
        std::vector<u32> words = { ScoreGetTimeSliceCount(m_module) };
        for (u32 index = 0; index < count; ++index) {
            for (unsigned column = 0; column < CHAR_SCORE_COLUMNS; ++column) {
                std::vector<u32> values = Column(index, column);
                words.push_back((u32)values.size());
                words.insert(words.end(), values.begin(), values.end());
            }
        }
        return words;
    }

    CharScoreModule * m_module = nullptr;
};

} // namespace

// Two indexes of three slices: the first nine values go to index 1 slice by
// slice, the next nine to index 3; indexes 0 and 2 stay empty and unlisted.
TEST_F(ChCliScoreTest, HistoryFillsTheMaskedIndexesInOrderAndTheChartListsThem) {
    ASSERT_TRUE(History(3, 0b1010, ScRun(0, 18)));

    u32 endCursor = 0;
    EXPECT_EQ(Listed(&endCursor), (std::vector<u32>{ 1, 3 }));
    EXPECT_EQ(endCursor, 4u);
    EXPECT_EQ(ScoreGetTimeSliceCount(m_module), 3u);
    EXPECT_EQ(Column(0, 0), std::vector<u32>{});
    EXPECT_EQ(Column(2, 1), std::vector<u32>{});
    EXPECT_EQ(Column(1, 0), (std::vector<u32>{ 0, 3, 6 }));
    EXPECT_EQ(Column(1, 2), (std::vector<u32>{ 2, 5, 8 }));
    EXPECT_EQ(Column(3, 1), (std::vector<u32>{ 10, 13, 16 }));
}

// Series of no slices hold nothing to list: the enumeration ends at once
// with the cursor at the entry count.
TEST_F(ChCliScoreTest, SeriesOfNoSlicesAreNotListed) {
    ASSERT_TRUE(History(0, 0b1000, {}));
    u32 endCursor = 0;
    EXPECT_EQ(Listed(&endCursor), std::vector<u32>{});
    EXPECT_EQ(endCursor, 4u);
}

// A slice naming an index the history left empty: the series grows to the
// slice with zeros before it, and the slice count moves on.
TEST_F(ChCliScoreTest, SliceGrowsAnEmptySeriesWithZerosBeforeIt) {
    ASSERT_TRUE(History(3, 0b1010, ScRun(0, 18)));

    ASSERT_TRUE(Slice(3, 0b0100, { 70, 71, 72 }));

    EXPECT_EQ(ScoreGetTimeSliceCount(m_module), 4u);
    EXPECT_EQ(Listed(), (std::vector<u32>{ 1, 2, 3 }));
    EXPECT_EQ(Column(2, 0), (std::vector<u32>{ 0, 0, 0, 70 }));
    EXPECT_EQ(Column(2, 2), (std::vector<u32>{ 0, 0, 0, 72 }));
    // The indexes the slice did not name keep their three slices.
    EXPECT_EQ(Column(1, 0), (std::vector<u32>{ 0, 3, 6 }));
}

// Slices continue from the history in order; each takes its triples lowest
// index first, the highest bit of the mask included.
TEST_F(ChCliScoreTest, SlicesTakeTheirTriplesLowestIndexFirst) {
    ASSERT_TRUE(History(0, 0, {}));
    ASSERT_TRUE(Slice(0, 0x80000001u, { 1, 2, 3, 4, 5, 6 }));
    ASSERT_TRUE(Slice(1, 0x80000000u, { 7, 8, 9 }));

    EXPECT_EQ(ScoreGetTimeSliceCount(m_module), 2u);
    EXPECT_EQ(Column(0, 0), (std::vector<u32>{ 1 }));
    EXPECT_EQ(Column(31, 0), (std::vector<u32>{ 4, 7 }));
    EXPECT_EQ(Column(31, 2), (std::vector<u32>{ 6, 9 }));
}

// A history replaces the whole table: indexes it does not name are gone.
TEST_F(ChCliScoreTest, HistoryReplacesTheWholeTable) {
    ASSERT_TRUE(History(3, 0b1010, ScRun(0, 18)));
    ASSERT_TRUE(Slice(3, 0b1000, { 1, 1, 1 }));

    ASSERT_TRUE(History(1, 0b0100, { 40, 41, 42 }));

    EXPECT_EQ(Listed(), (std::vector<u32>{ 2 }));
    EXPECT_EQ(ScoreGetTimeSliceCount(m_module), 1u);
    EXPECT_EQ(Column(2, 1), (std::vector<u32>{ 41 }));
}

TEST_F(ChCliScoreTest, GetHistoryAppendsToWhatTheArrayHolds) {
    ASSERT_TRUE(History(2, 0b10, ScRun(10, 6)));
    TArray<u32> out;
    out.Add(99);

    ScoreGetHistory(m_module, 1, 1, &out);

    EXPECT_EQ(std::vector<u32>(out.begin(), out.end()), (std::vector<u32>{ 99, 11, 14 }));
}

// The chart's own index beyond the table is a broken program.
TEST_F(ChCliScoreTest, GetHistoryOfAnIndexBeyondTheTableAsserts) {
    ASSERT_TRUE(History(1, 0b10, { 1, 2, 3 }));
    TArray<u32> out;
    EXPECT_ASSERTION(ScoreGetHistory(m_module, 2, 0, &out), "index < m_count");
}

// Lists that do not fit the mask and slice count, slices out of order and
// slice counts beyond the cap are refused before anything is stored: the
// table and the slice count stay as they were, and one Error names the
// operation.
TEST_F(ChCliScoreTest, ListsThatDoNotFitAreRefusedWholeAndLogged) {
    struct Case {
        const char *     what;
        bool             history;
        u32              slice;         // slice count or time slice
        u32              mask;
        std::vector<u32> values;
        const wchar_t *  op;
    };
    const Case cases[] = {
        { "history one value short", true, 2, 0b11, ScRun(0, 11), L"ScoreSetHistory" },
        { "history one value over", true, 2, 0b11, ScRun(0, 13), L"ScoreSetHistory" },
        { "history values with an empty mask", true, 1, 0, ScRun(0, 3), L"ScoreSetHistory" },
        { "history of too many slices", true, CHAR_SCORE_SLICES_MAX + 1, 0, {}, L"ScoreSetHistory" },
        { "history whose count wraps 32 bits", true, 0x55555556u, 0b11, ScRun(0, 4), L"ScoreSetHistory" },
        { "slice one value short", false, 2, 0b101, ScRun(0, 5), L"ScoreAddSlice" },
        { "slice one value over", false, 2, 0b1, ScRun(0, 4), L"ScoreAddSlice" },
        { "slice again", false, 1, 0b1, ScRun(0, 3), L"ScoreAddSlice" },
        { "slice skipping one", false, 3, 0b1, ScRun(0, 3), L"ScoreAddSlice" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        ScoreDestroy(m_module);
        m_module = ScoreCreate();
        ASSERT_TRUE(History(2, 0b110, ScRun(100, 12)));
        const std::vector<u32> before = Snapshot(3);
        CTestLogCapture        log;

        bool accepted = c.history ? History(c.slice, c.mask, c.values) : Slice(c.slice, c.mask, c.values);

        EXPECT_FALSE(accepted);
        EXPECT_EQ(Snapshot(3), before);
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(c.op) != std::wstring::npos;
        EXPECT_EQ(errors, 1);
    }
}

// The slice count stops at its cap: the last slice it allows is stored, the
// next refused.
TEST_F(ChCliScoreTest, SlicesStopAtTheCap) {
    ASSERT_TRUE(History(CHAR_SCORE_SLICES_MAX - 1, 0, {}));
    ASSERT_TRUE(Slice(CHAR_SCORE_SLICES_MAX - 1, 0b1, { 5, 6, 7 }));
    EXPECT_EQ(ScoreGetTimeSliceCount(m_module), (u32)CHAR_SCORE_SLICES_MAX);
    EXPECT_EQ(Column(0, 0).size(), (size_t)CHAR_SCORE_SLICES_MAX);

    CTestLogCapture log;
    EXPECT_FALSE(Slice(CHAR_SCORE_SLICES_MAX, 0b1, { 5, 6, 7 }));
    EXPECT_EQ(ScoreGetTimeSliceCount(m_module), (u32)CHAR_SCORE_SLICES_MAX);
    EXPECT_EQ(log.Count(L"ScoreAddSlice"), 1);
}
