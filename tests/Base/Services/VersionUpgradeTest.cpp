// VersionUpgradeTest: tests of the upgrade chain's order, stops and result array.
#include "Base/Services/VersionUpgrade.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Each step appends the version it produces, so the result spells the path taken.
int Step (unsigned bytes, const void * data, void * user, TArray<u8> * out, u8 next) {
    if (user)
        ++*(int *)user;
    EXPECT_EQ(out->Count(), 0u);
    out->Append((const u8 *)data, bytes);
    out->Add((u8)('0' + next));
    return 1;
}

int To1 (unsigned bytes, const void * data, void * user, TArray<u8> * out) { return Step(bytes, data, user, out, 1); }
int To2 (unsigned bytes, const void * data, void * user, TArray<u8> * out) { return Step(bytes, data, user, out, 2); }
int To3 (unsigned bytes, const void * data, void * user, TArray<u8> * out) { return Step(bytes, data, user, out, 3); }
int To4 (unsigned bytes, const void * data, void * user, TArray<u8> * out) { return Step(bytes, data, user, out, 4); }

// Writes garbage, then fails.
int Fail (unsigned, const void *, void *, TArray<u8> * out) {
    out->Append((const u8 *)"garbage", 7);
    return 0;
}

std::string Text (const TArray<u8> & array) {
    return std::string((const char *)array.Data(), array.Count());
}

} // namespace

TEST(VersionUpgrade, ChainsToTheTarget) {
    const VersionUpgradeProc table[] = { To1, To2, To3, To4 };
    for (unsigned to = 0; to <= 4; ++to) {
        TArray<u8> out;
        out.Append((const u8 *)"old", 3);
        int calls = 0;
        EXPECT_EQ(VersionUpgradeChain("v0:", 3, 0, to, table, &calls, &out), to);
        EXPECT_EQ(calls, (int)to);
        EXPECT_EQ(Text(out), std::string("v0:1234", 3 + to)) << to;
    }
    // Starting part-way.
    TArray<u8> out;
    EXPECT_EQ(VersionUpgradeChain("v2:", 3, 2, 4, table, nullptr, &out), 4u);
    EXPECT_EQ(Text(out), "v2:34");
}

TEST(VersionUpgrade, StopsAtAMissingOrFailingStep) {
    // Failures after an odd and an even number of steps: the last good
    // version is in the caller's array whichever array the failed step wrote.
    const VersionUpgradeProc missing[] = { To1, To2, nullptr, To4 };
    const VersionUpgradeProc failing2[] = { To1, To2, Fail, To4 };
    const VersionUpgradeProc failing1[] = { To1, Fail, To3, To4 };
    const VersionUpgradeProc failing0[] = { Fail, To2, To3, To4 };
    struct {
        const VersionUpgradeProc * table;
        unsigned                   reached;
        const char *               text;
    } const cases[] = {
        { missing, 2, "x12" },
        { failing2, 2, "x12" },
        { failing1, 1, "x1" },
        { failing0, 0, "x" },
    };
    for (const auto & c : cases) {
        TArray<u8> out;
        EXPECT_EQ(VersionUpgradeChain("x", 1, 0, 4, c.table, nullptr, &out), c.reached);
        EXPECT_EQ(Text(out), c.text);
    }
}

TEST(VersionUpgrade, InputMayBeTheCallersArray) {
    const VersionUpgradeProc table[] = { To1, To2, Fail };
    TArray<u8> blob;
    blob.Append((const u8 *)"headerBODY", 10);
    EXPECT_EQ(VersionUpgradeChain(blob.Data() + 6, 4, 0, 3, table, nullptr, &blob), 2u);
    EXPECT_EQ(Text(blob), "BODY12");

    // Nothing to do: the blob is moved to the front.
    blob.Clear();
    blob.Append((const u8 *)"headerBODY", 10);
    EXPECT_EQ(VersionUpgradeChain(blob.Data() + 6, 4, 5, 5, table, nullptr, &blob), 5u);
    EXPECT_EQ(Text(blob), "BODY");

    // The first step fails: the input stays as it was.
    const VersionUpgradeProc failing[] = { Fail };
    blob.Clear();
    blob.Append((const u8 *)"BODY", 4);
    EXPECT_EQ(VersionUpgradeChain(blob.Data(), 4, 0, 1, failing, nullptr, &blob), 0u);
    EXPECT_EQ(Text(blob), "BODY");
}
