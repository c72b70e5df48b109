// SspiTest: the security-package wrapper's refusals, where the test machine offers no package behind "NTLM".
#include "Net/Sspi/Win32/Sspi.h"

#include "TestUtil.h"

namespace {

// Wine's NTLM needs a helper from outside (Samba's ntlm_auth) that the test
// machine does not have, so the system refuses its credentials: the wrapper
// must turn that into its own code and keep the context usable for destroy.
TEST(SspiTest, RefusedCredentialsGive48) {
    SspiContext * context = SspiCreate("NTLM", SSPI_MODE_CLIENT);
    unsigned result       = SspiAcquireCredentials(context, "player", 6, "VALDREN", 7, nullptr, 0);
    if (result == SSPI_OK)
        GTEST_SKIP() << "this machine has an NTLM package: nothing refuses here";
    EXPECT_EQ(result, (unsigned)SSPI_FAILED);

    // Without credentials a round fails too, with no token.
    TArray<u8> token;
    token.SetCount(3);
    bool done = true;
    EXPECT_EQ(SspiStep(context, nullptr, 0, &token, &done), (unsigned)SSPI_FAILED);
    EXPECT_EQ(token.Count(), 0u);
    EXPECT_FALSE(done);
    SspiDestroy(context);
}

TEST(SspiTest, AnUnknownPackageIsRefusedInEitherMode) {
    for (unsigned mode : { (unsigned)SSPI_MODE_CLIENT, 2u }) {
        SspiContext * context = SspiCreate("NoSuchPackage", mode);
        EXPECT_EQ(SspiAcquireDefaultCredentials(context), (unsigned)SSPI_FAILED);
        TArray<char> name;
        EXPECT_EQ(SspiQueryNames(context, &name), (unsigned)SSPI_FAILED);
        TArray<u8> key;
        EXPECT_EQ(SspiQuerySessionKey(context, &key), (unsigned)SSPI_NO_SESSION_KEY);
        SspiDestroy(context);
    }
}

} // namespace
