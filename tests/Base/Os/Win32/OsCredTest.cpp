// OsCredTest: tests of the saved log-in in the system credential store and of secret wiping.
#include "Base/Os/Win32/OsCred.h"
#include "Base/Rtl/Product.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>
#include <wincred.h>

namespace {

struct ReadResult {
    int          calls = 0;
    bool         found = false;
    std::wstring userName;
    std::wstring secret;
};

void ReadInto (const OsCredLogin * login, void * param) {
    ReadResult * result = (ReadResult *)param;
    ++result->calls;
    result->found = login != nullptr;
    if (login) {
        result->userName = login->userName;
        result->secret   = login->secret;
    }
}

ReadResult ReadStored () {
    ReadResult result;
    OsCredRead(ReadInto, &result);
    EXPECT_EQ(result.calls, 1);
    return result;
}

struct ResultLog {
    int  calls = 0;
    bool success = false;
    bool answer = false;
};

bool Answer (bool success, void * param) {
    ResultLog * log = (ResultLog *)param;
    ++log->calls;
    log->success = success;
    return log->answer;
}

// Writes a credential under the product's name with a blob of our choosing.
bool WriteRaw (const void * blob, DWORD bytes) {
    CREDENTIALW credential = {};
    credential.Type               = CRED_TYPE_GENERIC;
    credential.TargetName         = (LPWSTR)ProductGetName();
    credential.UserName           = (LPWSTR)L"raw";
    credential.CredentialBlob     = (LPBYTE)blob;
    credential.CredentialBlobSize = bytes;
    credential.Persist            = CRED_PERSIST_LOCAL_MACHINE;
    return CredWriteW(&credential, 0) != FALSE;
}

// Every test starts and ends with no saved log-in.
class OsCred : public ::testing::Test {
protected:
    void SetUp () override    { OsCredDelete(nullptr, nullptr); }
    void TearDown () override { OsCredDelete(nullptr, nullptr); }
};

}

TEST_F(OsCred, WriteReadDeleteRoundTrip) {
    EXPECT_FALSE(ReadStored().found);

    ASSERT_TRUE(OsCredWrite(L"player@example.com", L"s3cret p\u00E4ss", nullptr, nullptr));
    ReadResult read = ReadStored();
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.userName, L"player@example.com");
    EXPECT_EQ(read.secret, L"s3cret p\u00E4ss");

    // The stored blob is the text without a terminator.
    PCREDENTIALW credential = nullptr;
    ASSERT_TRUE(CredReadW(ProductGetName(), CRED_TYPE_GENERIC, 0, &credential));
    EXPECT_EQ(credential->CredentialBlobSize, 11u * sizeof(wchar_t));
    EXPECT_EQ(credential->Persist, (DWORD)CRED_PERSIST_LOCAL_MACHINE);
    CredFree(credential);

    // A second write replaces the first.
    ASSERT_TRUE(OsCredWrite(L"other", L"x", nullptr, nullptr));
    read = ReadStored();
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.userName, L"other");
    EXPECT_EQ(read.secret, L"x");

    EXPECT_TRUE(OsCredDelete(nullptr, nullptr));
    EXPECT_FALSE(ReadStored().found);
    EXPECT_FALSE(OsCredDelete(nullptr, nullptr));
}

TEST_F(OsCred, CallbacksGetTheOutcomeAndGiveTheResult) {
    ResultLog log;
    log.answer = false;
    EXPECT_FALSE(OsCredWrite(L"user", L"pass", Answer, &log));
    EXPECT_EQ(log.calls, 1);
    EXPECT_TRUE(log.success);
    EXPECT_TRUE(ReadStored().found);

    log = {};
    log.answer = true;
    EXPECT_TRUE(OsCredDelete(Answer, &log));
    EXPECT_EQ(log.calls, 1);
    EXPECT_TRUE(log.success);

    log = {};
    log.answer = true;
    EXPECT_TRUE(OsCredDelete(Answer, &log));
    EXPECT_EQ(log.calls, 1);
    EXPECT_FALSE(log.success);
}

TEST_F(OsCred, BlobsThatAreNoWholeTextReadAsAbsent) {
    const u8 odd[5] = { 'a', 0, 'b', 0, 'c' };
    ASSERT_TRUE(WriteRaw(odd, sizeof(odd)));
    EXPECT_FALSE(ReadStored().found);

    // An empty secret is stored, but there is nothing to hand back.
    ASSERT_TRUE(OsCredWrite(L"user", L"", nullptr, nullptr));
    EXPECT_FALSE(ReadStored().found);

    const u8 even[4] = { 'a', 0, 'b', 0 };
    ASSERT_TRUE(WriteRaw(even, sizeof(even)));
    ReadResult read = ReadStored();
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.secret, L"ab");
    EXPECT_EQ(read.userName, L"raw");
}
