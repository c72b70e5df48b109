// GrMatConstTest: material constants: ids by exact name, names by id, register-count conflicts.
#include "Engine/Gr/GrMatConst.h"

#include "Base/Rtl/Hash.h"
#include "Engine/Gr/GrDdi.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <unordered_map>

namespace GrMatConstTest {

// Ids belong to the whole run; a fresh process shows the first ones.
static int FirstIds () {
    if (GrMatConstLookup("waterAbsorption", 1) != 0)
        return 1;
    if (GrMatConstRegister("skyHazeScale") != 1)
        return 2;
    if (GrMatConstLookup("waterAbsorption", 1) != 0)
        return 3;
    return GrMatConstLookup("trnShinyScale", 2) == 2 ? 0 : 4;
}

TEST(GrMatConstIds, CountUpFromZeroInOrderOfFirstSight) {
    EXPECT_EXIT(_exit(FirstIds()), ::testing::ExitedWithCode(0), "");
}

TEST(GrMatConstIds, NamesAreExactAndIdsNeverReused) {
    u32 upper = GrMatConstRegister("MatConstCaseFoo");
    u32 lower = GrMatConstRegister("matconstcasefoo");
    u32 again = GrMatConstLookup("MatConstCaseFoo", 1);
    u32 next  = GrMatConstRegister("MatConstCaseBar");
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper, again);
    EXPECT_EQ(lower + 1, next) << "a new name takes the next id";
    EXPECT_EQ(upper + 1, lower);

    EXPECT_STREQ("MatConstCaseFoo", GrConstGetName(upper));
    EXPECT_STREQ("matconstcasefoo", GrConstGetName(lower));
    EXPECT_STREQ("MatConstCaseBar", GrConstGetName(next));
    EXPECT_STREQ("", GrConstGetName(next + 1000));
    EXPECT_STREQ("", GrConstGetName(0xFFFFFFFFu));
}

TEST(GrMatConstIds, LongNamesAndNamesSharingAPrefixStayApart) {
    std::string longName(300, 'k');
    u32         a = GrMatConstRegister(longName.c_str());
    u32         b = GrMatConstRegister((longName + "x").c_str());
    u32         c = GrMatConstRegister(longName.substr(0, 299).c_str());
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_EQ(longName, GrConstGetName(a));
    EXPECT_EQ(a, GrMatConstRegister(longName.c_str()));
}

// Names are told apart by their text, not by their hash: two names of one hash are two constants.
TEST(GrMatConstIds, NamesSharingAHashStayApart) {
    std::unordered_map<u32, std::string> seen;
    std::string                          a, b;
    for (u32 n = 0; n < 2000000 && a.empty(); ++n) {
        std::string name = "MatConstHash" + std::to_string(n);
        auto        it   = seen.emplace(StrHashA(name.c_str()), name);
        if (!it.second) {
            a = it.first->second;
            b = name;
        }
    }
    ASSERT_FALSE(a.empty()) << "no two names of one hash found";
    u32 idA = GrMatConstLookup(a.c_str(), 2);
    u32 idB = GrMatConstLookup(b.c_str(), 3);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(a, GrConstGetName(idA));
    EXPECT_EQ(b, GrConstGetName(idB));
    CTestLogCapture log;
    EXPECT_EQ(idA, GrMatConstLookup(a.c_str(), 2));
    EXPECT_EQ(idB, GrMatConstLookup(b.c_str(), 3));
    EXPECT_EQ(0, log.Count(L"already specified")) << "each keeps its own register count";
}

TEST(GrMatConstConflicts, AreLoggedOnceAndKeepTheSmallerCount) {
    CTestLogCapture log;
    u32             one = GrMatConstLookup("MatConstOneReg", 1);
    EXPECT_EQ(one, GrMatConstLookup("MatConstOneReg", 4));
    EXPECT_EQ(one, GrMatConstLookup("MatConstOneReg", 1)) << "1 is still the count: silent";
    EXPECT_EQ(one, GrMatConstRegister("MatConstOneReg"));

    u32 four = GrMatConstLookup("MatConstFourReg", 4);
    EXPECT_EQ(four, GrMatConstLookup("MatConstFourReg", 2));   // lowers the count to 2
    EXPECT_EQ(four, GrMatConstLookup("MatConstFourReg", 2));   // silent
    EXPECT_EQ(four, GrMatConstLookup("MatConstFourReg", 4));   // 2 against 4 again

    auto lines = log.Lines();
    std::wstring expected[] = {
        L"Constant MatConstOneReg already specified as 1 registers not 4.",
        L"Constant MatConstFourReg already specified as 4 registers not 2.",
        L"Constant MatConstFourReg already specified as 2 registers not 4.",
    };
    std::vector<std::wstring> found;
    for (const TestLogLine & line : lines) {
        if (line.second.find(L"Constant MatConst") != std::wstring::npos) {
            EXPECT_EQ(LOG_ERROR, line.first);
            found.push_back(line.second);
        }
    }
    ASSERT_EQ(3u, found.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(std::wstring::npos, found[i].find(expected[i])) << found[i];
}

// The back-ends resolve shader constant names through upcalls 24 and 25.
TEST(GrMatConstIds, ReachableThroughTheUpcallTable) {
    typedef u32 (*Lookup)(const char *, u32);
    typedef const char * (*GetName)(u32);
    const GrUpcallTable * table = GrGetUpcallTable();
    u32 id = ((Lookup)table->entry[GR_UPCALL_MAT_CONST_LOOKUP])("MatConstByUpcall", 3);
    EXPECT_EQ(id, GrMatConstLookup("MatConstByUpcall", 3));
    EXPECT_STREQ("MatConstByUpcall", ((GetName)table->entry[GR_UPCALL_CONST_GET_NAME])(id));
}

// An item's value: its own list's entry (found by id in the sorted list), else the device-wide constant of
// that number while the device has one, else none.
TEST(GrMatConstItem, OwnEntryWinsOverTheDeviceConstant) {
    struct ItemConst {
        u32   id;
        float value[4];
    };
    const ItemConst items[] = { { 1, { 1, 1, 1, 1 } }, { 4, { 4, 4, 4, 4 } }, { 9, { 9, 9, 9, 9 } } };
    float           device[10][4];
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 4; ++k)
            device[i][k] = 100.0f + (float)i;
    const struct {
        u32   id, itemCount, deviceCount;
        float want; // 0: none
    } cases[] = {
        { 1, 3, 10, 1 },   { 4, 3, 10, 4 },   { 9, 3, 10, 9 },  { 0, 3, 10, 100 }, { 5, 3, 10, 105 },
        { 9, 2, 10, 109 }, { 10, 3, 10, 0 }, { 12, 3, 10, 0 }, { 4, 0, 10, 104 }, { 5, 3, 5, 0 },
    };
    for (const auto & c : cases) {
        const float * value = GrMatConstItemValue(items, c.itemCount, c.id, c.deviceCount, device);
        if (!c.want) {
            EXPECT_EQ(nullptr, value) << c.id;
            continue;
        }
        ASSERT_NE(nullptr, value) << c.id;
        EXPECT_EQ(c.want, value[0]) << c.id;
        EXPECT_EQ(c.want, value[3]) << c.id;
    }
}

} // namespace GrMatConstTest
