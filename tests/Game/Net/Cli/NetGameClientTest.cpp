// NetGameClientTest: tests of the authentication server address given on the command line, and of the flush interval the server configures.
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/GcApi.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Net/Msg/Msg.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>

// The option's text is read as a network address: a C base prefix per number,
// missing trailing numbers 0, the port 6112 unless given, never address 0 or
// port 0, and nothing but white space around it.
TEST(GcSetAuthServerAddress, KeepsTheAddressAsTheAddressRulesReadIt) {
    struct Case {
        const wchar_t * text;
        const wchar_t * address; // "a.b.c.d:port" kept, or null when refused
    };
    const Case cases[] = {
        { L"10.0.0.1", L"10.0.0.1:6112" },
        { L"192.168.1.20:6113", L"192.168.1.20:6113" },
        { L"255.255.255.255:65535", L"255.255.255.255:65535" },
        { L"10.1", L"10.1.0.0:6112" },
        { L"10.0.0", L"10.0.0.0:6112" },
        { L"0x7f.0.0.1:80", L"127.0.0.1:80" },
        { L"010.0.0.1", L"8.0.0.1:6112" },
        { L"127.0.0.1:0x50", L"127.0.0.1:80" },
        { L" 10.0.0.1 ", L"10.0.0.1:6112" },
        { L"", nullptr },
        { L"0", nullptr },
        { L"0.0.0.0:1", nullptr },
        { L"1.2.3.4.5", nullptr },
        { L"10.0.0.1.", nullptr },
        { L"256.0.0.1", nullptr },
        { L"08.0.0.1", nullptr },
        { L"10.0.0.1:", nullptr },
        { L"10.0.0.1:0", nullptr },
        { L"10.0.0.1:65536", nullptr },
        { L"10.0.0.1:80x", nullptr },
        { L"10.0.0.1 x", nullptr },
        { L"auth.example.com", nullptr },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // An earlier choice is there before each text, so a refusal must clear it.
        GcSetAuthServerAddress(L"10.9.9.9");
        ASSERT_TRUE(GcHasAuthServerAddress());

        CTestLogCapture log;
        GcSetAuthServerAddress(c.text);
        EXPECT_EQ(GcHasAuthServerAddress(), c.address != nullptr);
        EXPECT_EQ(log.Count(L"AuthSrv ("), c.address ? 1 : 0);

        ExeAddr addr;
        memset(&addr, 0xCD, sizeof(addr));
        bool kept = GcGetAuthServerAddress(&addr);
        EXPECT_EQ(kept, c.address != nullptr);
        if (!kept || !c.address)
            continue;
        wchar_t text[EXE_ADDR_STRING_CHARS];
        ExeAddrToString(&addr, text, EXE_ADDR_STRING_CHARS, EXE_ADDR_FORMAT_IP_PORT);
        EXPECT_EQ(std::wstring(text), std::wstring(c.address));
        EXPECT_EQ(addr.family, EXE_ADDR_FAMILY_INET);
    }
}

TEST(GcSetAuthServerAddress, RefusalIsLoggedAsAnError) {
    CTestLogCapture log;
    GcSetAuthServerAddress(L"auth.example.com");
    bool error = false;
    for (const TestLogLine & line : log.Lines())
        error |= line.first == LOG_ERROR && line.second.find(L"auth.example.com") != std::wstring::npos;
    EXPECT_TRUE(error);
    ExeAddr addr;
    EXPECT_FALSE(GcGetAuthServerAddress(&addr));
}

// The authentication channel lives from the client's start to its stop, so a
// second start in the same process registers it again rather than twice.
TEST(GcApiInit, RegistersTheAuthenticationChannelUntilShutdown) {
    const u32 authChannel = 3;
    // A loopback port nothing serves: the start connects there rather than
    // looking the server's name up.
    GcSetAuthServerAddress(L"127.0.0.1:1");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(GcApiInit(6112));
        MsgChannel * channel = MsgChannelAcquire(authChannel, 0, nullptr);
        EXPECT_NE(channel, nullptr);
        if (channel)
            MsgChannelRelease(channel);
        GcApiShutdown();
        channel = MsgChannelAcquire(authChannel, 0, nullptr);
        EXPECT_EQ(channel, nullptr);
        if (channel)
            MsgChannelRelease(channel);
    }
}

// The interval is the server's configuration as start-up hands it over,
// asked by its name with the default, and no longer than a second.
namespace {
u32 g_flushConfigured;
u32 FlushReader (const wchar_t * name, u32 defaultValue) {
    EXPECT_EQ(std::wstring(L"MsgQueueFlushMs"), name);
    EXPECT_EQ(16u, defaultValue);
    return g_flushConfigured;
}
} // namespace

TEST(GcSetConfigReader, TheFlushIntervalIsTheServersWithinASecond) {
    GcSetConfigReader(nullptr);
    EXPECT_EQ(16u, GcGetFlushIntervalForTest());
    GcSetConfigReader(FlushReader);
    const u32 cases[][2] = { { 16, 16 }, { 0, 0 }, { 40, 40 }, { 999, 999 }, { 1000, 1000 }, { 1001, 1000 },
                             { 0xFFFFFFFF, 1000 } };
    for (const auto & c : cases) {
        g_flushConfigured = c[0];
        EXPECT_EQ(c[1], GcGetFlushIntervalForTest()) << c[0];
    }
    GcSetConfigReader(nullptr);
}
