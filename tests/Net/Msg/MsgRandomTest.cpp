// MsgRandomTest: the random pool and the password hash and proof, checked against hashlib's vectors.
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgForTest.h"

#include "TestUtil.h"

#include <string.h>
#include <string>

namespace {

//============================================================================
// Random pool
//============================================================================
unsigned s_sourceCalls;
unsigned s_sourceBytes;
bool     s_sourceRefuses;

bool ZeroSource (void * buffer, unsigned bytes) {
    ++s_sourceCalls;
    s_sourceBytes = bytes;
    memset(buffer, 0, bytes);
    return !s_sourceRefuses;
}

class RandomPoolTest : public ::testing::Test {
protected:
    void SetUp () override {
        s_sourceCalls   = 0;
        s_sourceBytes   = 0;
        s_sourceRefuses = false;
    }
    void TearDown () override { RandomPoolSetSourceForTest(nullptr); }
};

TEST_F(RandomPoolTest, TwoDrawsInOneMillisecondDiffer) {
    u8 first[20] = {}, second[20] = {};
    RandomPoolGetBytes(20, first);
    RandomPoolGetBytes(20, second);
    EXPECT_NE(memcmp(first, second, 20), 0);

    // Without the system's bytes too: the pool keeps the first draw's digest,
    // so the same clocks and counters give another output.
    RandomPoolSetSourceForTest(ZeroSource);
    u8 third[20] = {}, fourth[20] = {};
    RandomPoolGetBytes(20, third);
    RandomPoolGetBytes(20, fourth);
    EXPECT_NE(memcmp(third, fourth, 20), 0);
}

TEST_F(RandomPoolTest, EveryDrawMixesTwentyBytesOfTheSystemGenerator) {
    RandomPoolSetSourceForTest(ZeroSource);
    u8 buf[64] = {};
    RandomPoolGet4(buf);
    EXPECT_EQ(s_sourceCalls, 1u);
    EXPECT_EQ(s_sourceBytes, 20u);
    RandomPoolGetBytes(64, buf);
    RandomPoolGetBytes(1, buf);
    EXPECT_EQ(s_sourceCalls, 3u);
    EXPECT_EQ(s_sourceBytes, 20u);
}

TEST_F(RandomPoolTest, ARefusingGeneratorIsLoggedAndTheDrawStillMixes) {
    RandomPoolSetSourceForTest(ZeroSource);
    s_sourceRefuses = true;
    CTestLogCapture log;
    u8 first[20] = {}, second[20] = {};
    RandomPoolGetBytes(20, first);
    RandomPoolGetBytes(20, second);
    EXPECT_EQ(log.Count(L"random generator refused"), 2);
    EXPECT_NE(memcmp(first, second, 20), 0);
}

TEST_F(RandomPoolTest, ADrawTouchesOnlyItsOwnBytes) {
    u8 buf[8];
    memset(buf, 0xA5, sizeof(buf));
    // Four equal bytes that stay equal after a draw would be a 2^-32 chance.
    RandomPoolGet4(buf);
    EXPECT_FALSE(buf[0] == 0xA5 && buf[1] == 0xA5 && buf[2] == 0xA5 && buf[3] == 0xA5);
    for (unsigned k = 4; k < 8; ++k)
        EXPECT_EQ(buf[k], 0xA5) << k;
}

TEST_F(RandomPoolTest, ADrawOfNoBytesIsAFault) {
    u8 buf[1];
    EXPECT_ASSERTION(RandomPoolGetBytes(0, buf), "n");
}

//============================================================================
// Password hash and proof
//============================================================================
struct PasswordVector {
    const wchar_t * name;
    const wchar_t * password;
    u32             hash[5];
    u32             salt;
    u32             serverValue;
    u32             proof[5];
};

const PasswordVector kVectors[] = {
#include "PasswordVectors.inc"
};

std::wstring Hex (const u32 words[5]) {
    wchar_t text[48];
    swprintf(text, 48, L"%08X %08X %08X %08X %08X", words[0], words[1], words[2], words[3], words[4]);
    return text;
}

TEST(GmPassword, HashAndProofMatchTheServersComputation) {
    for (const PasswordVector & v : kVectors) {
        u32 hash[5], proof[5];
        GmPasswordHash(v.name, v.password, hash);
        EXPECT_EQ(Hex(hash), Hex(v.hash)) << "name " << v.name;
        GmPasswordProof(v.salt, v.serverValue, v.hash, proof);
        EXPECT_EQ(Hex(proof), Hex(v.proof)) << "salt " << v.salt;
    }
}

std::wstring HashOf (const wchar_t * name, const wchar_t * password) {
    u32 hash[5];
    GmPasswordHash(name, password, hash);
    return Hex(hash);
}

TEST(GmPassword, NamesFoldCasePasswordsDoNot) {
    EXPECT_EQ(HashOf(L"Someone@Example.Com", L"pw"), HashOf(L"someone@example.com", L"pw"));
    EXPECT_NE(HashOf(L"someone@example.com", L"Pw"), HashOf(L"someone@example.com", L"pw"));
    // Only ASCII letters fold.
    EXPECT_NE(HashOf(L"\x00C9mile", L"pw"), HashOf(L"\x00E9mile", L"pw"));
}

TEST(GmPassword, LongInputsAreCut) {
    std::wstring password120(100, L'a');
    password120 += std::wstring(20, L'b');
    EXPECT_EQ(HashOf(L"n", password120.c_str()), HashOf(L"n", password120.substr(0, 100).c_str()));
    EXPECT_NE(HashOf(L"n", password120.substr(0, 100).c_str()), HashOf(L"n", password120.substr(0, 99).c_str()));
    std::wstring name70(63, L'N');
    name70 += L"ABCDEFG";
    EXPECT_EQ(HashOf(name70.c_str(), L"pw"), HashOf(name70.substr(0, 63).c_str(), L"pw"));
}

TEST(GmPassword, TheProofDependsOnEveryInput) {
    u32 hash[5], base[5], proof[5];
    GmPasswordHash(L"name", L"pw", hash);
    GmPasswordProof(1, 2, hash, base);
    GmPasswordProof(2, 1, hash, proof);
    EXPECT_NE(Hex(proof), Hex(base));
    hash[4] ^= 1;
    GmPasswordProof(1, 2, hash, proof);
    EXPECT_NE(Hex(proof), Hex(base));
}

} // namespace
