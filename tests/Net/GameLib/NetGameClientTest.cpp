// NetGameClientTest: tests of the authentication server address given on the command line.
#include "Net/GameLib/NetGameClient.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

TEST(GcSetAuthServerAddress, TakesOnlyNumericAddresses) {
    struct Case {
        const wchar_t * text;
        bool            taken;
    };
    const Case cases[] = {
        { L"10.0.0.1", true },
        { L"192.168.1.20:6112", true },
        { L"0.0.0.0:1", true },
        { L"255.255.255.255:65535", true },
        { L"", false },
        { L"10.0.0", false },
        { L"10.0.0.1.", false },
        { L"256.0.0.1", false },
        { L"1.2.3.0004", false },
        { L"10.0.0.1:", false },
        { L"10.0.0.1:0", false },
        { L"10.0.0.1:65536", false },
        { L"10.0.0.1:80x", false },
        { L"auth.example.com", false },
        { L" 10.0.0.1", false },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        GcSetAuthServerAddress(c.text);
        EXPECT_EQ(GcHasAuthServerAddress(), c.taken) << "\"" << testing::PrintToString(std::wstring(c.text)) << "\"";
        // A refused text clears an earlier choice and says nothing.
        EXPECT_EQ(log.Count(L"AuthSrv ("), c.taken ? 1 : 0);
    }
}
