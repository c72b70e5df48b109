// GcPlatformTest: what the store platform and the saved log-in post to the main context, and the start-up's library rights failure.
#include "Engine/Event/EventTestDrive.h"
#include "Game/Net/Cli/GcPlatformFixture.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "TestUtil.h"
#include "Game/Net/Cli/Win32/GcApiWin32ForTest.h"

#include <functional>
#include <memory>
#include <string.h>
#include <string>
#include <vector>

namespace {

struct PlatformPost {
    u32             kind;
    std::vector<u8> data;
    const u8 *      queued;   // where the record lay in the event queue
    u32 Word () const {
        u32 word = 0;
        memcpy(&word, data.data(), data.size() < 4 ? data.size() : 4);
        return word;
    }
};
std::vector<PlatformPost> g_platformPosts;

void PlatformRecordPost (const EventInfo * info, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    const u8 * body = (const u8 *)data + sizeof(header);
    g_platformPosts.push_back({ header.code, std::vector<u8>(body, body + header.bytes), body });
}

class GcPlatformTest : public EventDriveTest {
protected:
    void SetUp () override {
        g_platformPosts.clear();
        drive.Start([] { EventSetHandler(EVENT_POST, PlatformRecordPost, 3); });
    }
    void TearDown () override {
        if (m_started)
            InTurn([] { GcApiShutdown(); });
        GcSetAuthServerAddress(L"");
        EventDriveTest::TearDown();
        // After the stop: a loaded library cannot be removed with its folder.
        m_standIn.reset();
        m_archive.reset();
    }

    void InTurn (std::function<void()> fn) {
        bool ran = false;
        for (unsigned i = 0; i < 1000 && !ran; ++i) {
            drive.InTurn([&] {
                fn();
                ran = true;
            });
        }
        ASSERT_TRUE(ran) << "the main context ran no turn";
    }

    // Starts the network client at a loopback port nothing serves.
    bool StartClient () {
        GcSetAuthServerAddress(L"127.0.0.1:1");
        bool result = false;
        InTurn([&] { result = GcApiInit(6112); });
        m_started = true;
        return result;
    }

    // The posts of the kind delivered by the next turn.
    std::vector<PlatformPost> Posted (u32 kind) {
        drive.Turn();
        std::vector<PlatformPost> posts;
        for (const PlatformPost & post : g_platformPosts) {
            if (post.kind == kind)
                posts.push_back(post);
        }
        g_platformPosts.clear();
        return posts;
    }

    bool                                     m_started = false;
    std::unique_ptr<CScratchArchive> m_archive;
    std::unique_ptr<CPlatformStandIn>        m_standIn;
};

} // namespace

// Saved, read back, forgotten, and then nothing to read or forget.
TEST_F(GcPlatformTest, TheSavedLogInGoesThroughTheCredentialStore) {
    const wchar_t name[]     = L"player@example.com";
    const wchar_t password[] = L"correct horse battery staple";
    PlatformRequest(name, password);
    std::vector<PlatformPost> saved = Posted(GC_KIND_LOGIN_SAVED);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].data.size(), 4u);
    EXPECT_EQ(saved[0].Word(), 0u);

    PlatformRegisterCallback();
    std::vector<PlatformPost> read = Posted(GC_KIND_SAVED_LOGIN);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].data.size(), sizeof(PlatformSavedLogin));
    PlatformSavedLogin login;
    memcpy(&login, read[0].data.data(), sizeof(login));
    EXPECT_EQ(login.result, 0u);
    EXPECT_STREQ(login.accountName, name);
    EXPECT_STREQ(login.password, password);
    // The record held the password: its bytes are gone once the handlers ran.
    EXPECT_EQ(std::vector<u8>(read[0].queued, read[0].queued + sizeof(login)),
              std::vector<u8>(sizeof(login), 0));

    struct Step {
        const char * what;
        u32          kind;
        u32          code;
    } const steps[] = {
        { "forget", GC_KIND_LOGIN_FORGOTTEN, 0 },
        { "read nothing", GC_KIND_SAVED_LOGIN, GC_PLATFORM_NOTHING_SAVED },
        { "forget nothing", GC_KIND_LOGIN_FORGOTTEN, GC_PLATFORM_DELETE_FAILED },
    };
    for (const Step & step : steps) {
        SCOPED_TRACE(step.what);
        if (step.kind == GC_KIND_SAVED_LOGIN)
            PlatformRegisterCallback();
        else
            PlatformRegisterLoginCallback();
        std::vector<PlatformPost> posts = Posted(step.kind);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].Word(), step.code);
    }
}

TEST_F(GcPlatformTest, AnEndedTicketRequestIsPostedAndLinkingAsksTheScreens) {
    m_archive                 = std::make_unique<CScratchArchive>(L"GcPlatformArchive");
    m_standIn                 = std::make_unique<CPlatformStandIn>(L"GcPlatformFolder");
    CPlatformStandIn & standIn = *m_standIn;
    ASSERT_TRUE(StartClient());
    ASSERT_TRUE(PlatformIsLoginAvailable());
    SteamStandIn * control = standIn.Control();
    ASSERT_NE(control, nullptr);

    struct Case {
        const char * what;
        int          refuse;
        u32          code;
    } const cases[] = {
        { "a ticket", 0, 0 },
        { "refused", 1, GC_PLATFORM_NO_TICKET },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        control->refuseTickets = c.refuse;
        standIn.SetTicket({ 0x5a, 0xc3 });
        std::string ticket;
        InTurn([&] { ticket = standIn.RequestTicket(); });
        EXPECT_EQ(ticket, c.refuse ? "" : "5ac3");
        std::vector<PlatformPost> posts = Posted(GC_KIND_PLATFORM_TICKET);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].data.size(), 4u);
        EXPECT_EQ(posts[0].Word(), c.code);
    }

    // The keyboard's dismissal is no ticket: nothing is posted for it.
    control->closeKeyboard();
    InTurn([&] { standIn.RunCallbacks(); });
    EXPECT_TRUE(Posted(GC_KIND_PLATFORM_TICKET).empty());

    control->refuseTickets = 0;
    InTurn([&] { standIn.RequestTicket(); });
    Posted(GC_KIND_PLATFORM_TICKET);
    NetGameClientPlatformLink();
    std::vector<PlatformPost> links = Posted(GC_KIND_PLATFORM_LINK);
    ASSERT_EQ(links.size(), 1u);
    std::vector<u8> expected(GC_PLATFORM_LINK_BYTES, 0);
    expected[0] = GC_PLATFORM_LINK;
    EXPECT_EQ(links[0].data, expected);
}

// Only the rights failure of a library install stops the start-up; without
// the store's library the client starts without platform.
TEST_F(GcPlatformTest, TheStartFailsOnlyWhenALibraryCannotBeInstalledForLackOfRights) {
    CScratchArchive archive(L"GcPlatformRights");
    std::wstring            folder = TestScratchFolder(L"GcPlatformRightsFolder");
    GcDllSetFolderForTest(folder.c_str());
    CScratchArchive::Put(GC_DLL_FILE_OPENAL, PlatformTestLibrary(L"VdTestTinyLib.dll"));
    struct Case {
        const char * what;
        unsigned     createError;
        bool         started;
    } const cases[] = {
        { "written", 0, true },
        { "denied without rights", ERROR_ACCESS_DENIED, false },
    };
    GcDllSetAdministratorForTest(0);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW((folder + L"\\OpenAL32.dll").c_str());
        GcDllSetCreateErrorForTest(c.createError);
        EXPECT_EQ(StartClient(), c.started);
        EXPECT_FALSE(PlatformIsLoginAvailable());
        InTurn([] { GcApiShutdown(); });
        m_started = false;
    }
    GcDllSetCreateErrorForTest(0);
    GcDllSetAdministratorForTest(-1);
    GcDllSetFolderForTest(nullptr);
    TestRemoveTree(folder);
}
