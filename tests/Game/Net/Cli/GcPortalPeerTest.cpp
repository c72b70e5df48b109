// GcPortalPeerTest: the web-portal log-in end to end: the portal gate peer over plain HTTP, then the authentication peer.
// Both peers run beside these tests (CTest entry GcPortalPeerTests); without them the tests skip.
#include "GcAuthPeerFixture.h"
#include "GcPlatformFixture.h"
#include "Base/Rtl/Guid.h"
#include "Base/Services/Base64.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcTrans.h"

namespace {

const char PORTAL_USER_ID[] = "11223344-5566-7788-99AA-BBCCDDEEFF00";
const char PORTAL_TOKEN[]   = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
const char PORTAL_PREFIX[]  = "/Spawned/Lumbrel";

std::string PortalUnquote (const std::string & token) {
    std::string out;
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] == '%' && i + 2 < token.size()) {
            out += (char)std::stoi(token.substr(i + 1, 2), nullptr, 16);
            i += 2;
        }
        else
            out += token[i];
    }
    return out;
}

std::string PortalQuote (const std::string & text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string       out      = "s";
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += (char)c;
        else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string PortalGuidBytes (const char * text) {
    std::string wide(text);
    Guid        guid;
    EXPECT_TRUE(GuidFromString(std::wstring(wide.begin(), wide.end()).c_str(), &guid));
    return PeerBytes(&guid, sizeof(guid));
}

std::string PortalBase64 (const std::string & text) {
    std::vector<char> out(Base64EncodeSize((unsigned)text.size()));
    Base64Encode((unsigned)text.size(), (const u8 *)text.data(), (unsigned)out.size(), out.data());
    return out.data();
}

// One request as the gate saw it.
struct PortalRequestSeen {
    std::string method;
    std::string path;   // without the prefix; "<outside>" + the path when it had none
    std::string auth;
    std::string body;
};

class GcPortalPeerTest : public GcAuthPeerTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&m_portal, "VD_PORTAL_PEER"))
            GTEST_SKIP() << "no portal peer (VD_PORTAL_PEER): these run in GcPortalPeerTests";
        ASSERT_EQ(PeerCommand(&m_portal, "RESET"), "OK");
        // A loopback address of this test's own: the gate's port is fixed.
        std::vector<std::string> listen = PeerSplit(PeerCommand(&m_portal, "LISTEN"));
        ASSERT_EQ(listen.size(), 2u);
        ASSERT_EQ(listen[0], "OK");
        m_gateAddress = listen[1];
        GcAuthPeerTest::SetUp();
        if (IsSkipped())
            return;
        ParamSetString(PARAM_PORTAL, std::wstring(m_gateAddress.begin(), m_gateAddress.end()).c_str());
    }

    void TearDown () override {
        GcAuthPeerTest::TearDown();
        if (m_portal.sock != ~(uintptr_t)0) {
            PeerCommand(&m_portal, "RESET");
            PeerControlClose(&m_portal);
        }
    }

    // The client at the authentication peer, ready for log-ins.
    void StartReady () {
        ConnectAndIdentify();
        Hello(7, 0, 0);
        g_authPosts.clear();
    }

    void Gate (const std::string & command) {
        ASSERT_EQ(PeerCommand(&m_portal, command), "OK") << command;
    }

    // The gate's next request, turning the main context meanwhile; method
    // "NONE" when none came within about the time given.
    PortalRequestSeen NextRequest (unsigned ms = 10000) {
        for (unsigned waited = 0; waited < ms; waited += 20) {
            Turn();
            std::string answer = PeerCommand(&m_portal, "NEXT 20");
            if (answer == "NONE")
                continue;
            std::vector<std::string> words = PeerSplit(answer);
            EXPECT_EQ(words.size(), 6u) << answer;
            if (words.size() != 6)
                break;
            PortalRequestSeen seen = { words[2], PortalUnquote(words[3]), PortalUnquote(words[4]), PortalUnquote(words[5]) };
            if (seen.path.rfind(PORTAL_PREFIX, 0) == 0)
                seen.path = seen.path.substr(sizeof(PORTAL_PREFIX) - 1);
            else
                seen.path = "<outside>" + seen.path;
            return seen;
        }
        return { "NONE", "", "", "" };
    }

    void ExpectRequest (const char * method, const char * path, const std::string & auth, const std::string & body) {
        PortalRequestSeen seen = NextRequest();
        EXPECT_EQ(seen.method, method) << path;
        EXPECT_EQ(seen.path, path);
        EXPECT_EQ(seen.auth, auth) << path;
        EXPECT_EQ(seen.body, body) << path;
    }

    static std::string LoginBody (const std::string & escapedName, const std::string & password) {
        return "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>" + escapedName +
               "</LoginName>\n\t<Provider>Portal</Provider>\n\t<Password>" + PortalBase64(password) +
               "</Password>\n</Request>\n";
    }

    // The game-account list, the token for the alias and message 56 with
    // the gate's user id and token; the authentication peer completes it.
    // Returns the log-in record of kind 14.
    GcLoginResult AccountsTokenAndTransaction (const std::string & alias, const wchar_t * provider, bool noCharacterNamed,
                                               const std::string & session = "S-1") {
        ExpectRequest("POST", "/my_account/game_accounts.xml", "Velm " + session,
                      "<Request>\n\t<GameCode>vd1</GameCode>\n</Request>\n");
        ExpectRequest("POST", "/my_account/token.xml", "Velm " + session,
                      "<Request>\n\t<GameCode>vd1</GameCode>\n\t<AccountAlias>" + alias + "</AccountAlias>\n</Request>\n");
        return TransactionAfterToken(provider, noCharacterNamed);
    }

    // With no character named, the log-in ends with the friends' status
    // (message 14) set to online.
    GcLoginResult TransactionAfterToken (const wchar_t * provider, bool noCharacterNamed) {
        std::vector<std::string> sent = NextMessage();
        EXPECT_EQ(sent.size(), 6u);
        EXPECT_EQ(sent.empty() ? "" : sent[0], "56");
        if (sent.size() == 6) {
            EXPECT_EQ(sent[2], PortalGuidBytes(PORTAL_USER_ID));
            EXPECT_EQ(sent[3], PortalGuidBytes(PORTAL_TOKEN));
            EXPECT_EQ(sent[5], PeerText(provider));
        }
        const std::string id     = sent.size() > 1 ? sent[1] : "0";
        const std::string zero8  = " x0000000000000000";
        const std::string zero16 = " x00000000000000000000000000000000";
        PeerSend("17 " + id + " 1 0" + zero8 + zero8 + zero16 + zero16 + " 0 x 0 0");
        PeerSend("3 " + id + " 0");
        EXPECT_TRUE(TurnUntilPosted(GC_KIND_LOGIN));
        EXPECT_TRUE(TurnUntilPosted(GC_KIND_AUTH_READY));
        if (noCharacterNamed) {
            EXPECT_EQ(NextMessage(), (std::vector<std::string>{ "14", "1" }));
        }
        const AuthPost * post = LastPost(GC_KIND_LOGIN);
        return post ? post->As<GcLoginResult>() : GcLoginResult{};
    }

    // The kind-14 record the log-in ended with.
    GcLoginResult LoginResult () {
        EXPECT_TRUE(TurnUntilPosted(GC_KIND_LOGIN));
        const AuthPost * post = LastPost(GC_KIND_LOGIN);
        return post ? post->As<GcLoginResult>() : GcLoginResult{};
    }

    unsigned CountPosts (u32 kind) const {
        unsigned count = 0;
        for (const AuthPost & post : g_authPosts)
            count += post.kind == kind;
        return count;
    }

    PeerControl m_portal;
    std::string m_gateAddress;
};

} // namespace

//============================================================================
// The whole road
//============================================================================
TEST_F(GcPortalPeerTest, GcPortalPeerPasswordLogInToTheAuthenticationServer) {
    StartReady();
    const std::wstring account  = L"ann&co<1>\"'@example.com";
    const std::wstring password = L"pa<ss&w\u00F6rd";
    InTurn([&] { NetGameClientPortalLogin(account.c_str(), password.c_str(), nullptr); });
    // The API's copy of the password is gone as soon as the portal holds its own.
    const wchar_t * kept = GcPortalNotifyKeptPasswordForTest();
    EXPECT_TRUE(std::all_of(kept, kept + 101, [](wchar_t c) { return c == 0; }));

    ExpectRequest("GET", "/session/create.xml", "Velm 0", "");
    ExpectRequest("POST", "/users/login.xml", "Velm S-1",
                  LoginBody("ann&amp;co&lt;1&gt;&quot;&apos;@example.com", "pa<ss&w\xC3\xB6rd"));
    GcLoginResult result = AccountsTokenAndTransaction("Alias1", L"Portal", true);
    EXPECT_EQ(result.result, 0u);
    EXPECT_STREQ(result.provider, L"Portal");
    EXPECT_STREQ(result.accountName, account.c_str());
    EXPECT_EQ(m_gateAddress.rfind("127.0.0.", 0), 0u);

    // No name or password: a token for the alias the last log-in kept, on
    // the session it opened.
    g_authPosts.clear();
    InTurn([&] { NetGameClientPortalLogin(nullptr, nullptr, L"Bo Kim"); });
    ExpectRequest("POST", "/my_account/token.xml", "Velm S-1",
                  "<Request>\n\t<GameCode>vd1</GameCode>\n\t<AccountAlias>Alias1</AccountAlias>\n</Request>\n");
    result = TransactionAfterToken(L"Portal", false);
    EXPECT_EQ(result.result, 0u);
    EXPECT_STREQ(result.charName, L"Bo Kim");
}

TEST_F(GcPortalPeerTest, GcPortalPeerSecondFactorThenUpgrade) {
    StartReady();
    Gate("SESSION " + PortalQuote("Se55:ion/+= x"));
    Gate("ON /users/login.xml 200 " +
         PortalQuote(std::string("<Reply><UserId>") + PORTAL_USER_ID + "</UserId><AuthType>totp</AuthType></Reply>"));
    Gate("ON /my_account/game_accounts.xml 200 " +
         PortalQuote("<Reply><Row><Alias>al&amp;x</Alias></Row></Reply>"));
    InTurn([] { NetGameClientPortalLogin(L"ann", L"pw", L""); });
    ExpectRequest("GET", "/session/create.xml", "Velm 0", "");
    ExpectRequest("POST", "/users/login.xml", "Velm Se55:ion/+= x", LoginBody("ann", "pw"));
    ASSERT_TRUE(TurnUntilPosted(205));
    EXPECT_EQ(LastPost(205)->data.size(), 4u);
    EXPECT_EQ(LastPost(205)->Word(), 5u);
    EXPECT_EQ(LastPost(GC_KIND_LOGIN), nullptr);

    InTurn([] { NetGameClientPortalLoginSecondary(L"12<3>&", true); });
    ExpectRequest("POST", "/my_account/upgrade_login.xml", "Velm Se55:ion/+= x",
                  "<Request>\n\t<Otp>12&lt;3&gt;&amp;</Otp>\n\t<AllowlistIp/>\n</Request>\n");
    // The alias is sent as the gate wrote it, escaped once more.
    GcLoginResult result = AccountsTokenAndTransaction("al&amp;amp;x", L"Portal", false, "Se55:ion/+= x");
    EXPECT_EQ(result.result, 0u);
}

//============================================================================
// Every way a log-in can end at the portal
//============================================================================
TEST_F(GcPortalPeerTest, GcPortalPeerResultCodes) {
    StartReady();
    const std::string userReply = std::string("<Reply><UserId>") + PORTAL_USER_ID + "</UserId></Reply>";
    const struct {
        const char *             name;
        std::vector<std::string> gate;      // commands to the gate first
        u32                      result;    // of kind 14
        u16                      words[4];  // the portal-error words
        const char *             lastPath;  // the last request the gate sees
    } cases[] = {
        { "no response", { "ON /session/create.xml DROP" }, 58, { 58, 0, 0, 0 }, "/session/create.xml" },
        { "2xx", { "ON /users/login.xml 201 " + PortalQuote(userReply) }, 0, { 0, 0, 0, 0 }, "/my_account/token.xml" },
        { "404", { "ON /users/login.xml 404 s" }, 52, { 52, 0, 0, 0 }, "/users/login.xml" },
        { "403 with its error", { "ON /users/login.xml 403 " + PortalQuote("<Error code=\"17\" server=\"2\" module=\"3\" line=\"4\"/>") },
          17, { 17, 2, 3, 4 }, "/users/login.xml" },
        { "500", { "ON /session/create.xml 500 s" }, 48, { 48, 0, 0, 0 }, "/session/create.xml" },
        { "other 4xx", { "ON /users/login.xml 418 " + PortalQuote("<Reply/>") }, 243, { 243, 0, 0, 0 }, "/users/login.xml" },
        { "other status", { "ON /users/login.xml 600 s" }, 243, { 243, 0, 0, 0 }, "/users/login.xml" },
        { "error 42 is told as 242", { "ON /users/login.xml 403 " + PortalQuote("<Error code=\"42\"/>") },
          242, { 42, 0, 0, 0 }, "/users/login.xml" },
        { "no session", { "ON /session/create.xml 200 " + PortalQuote("<Reply><Other/></Reply>") }, 243, { 243, 0, 0, 0 },
          "/session/create.xml" },
        { "session with a line break", { "SESSION " + PortalQuote("S-1\r\nX-Injected: 1") }, 243, { 243, 0, 0, 0 },
          "/session/create.xml" },
        { "session too long", { "SESSION s" + std::string(123, 'a') }, 243, { 243, 0, 0, 0 }, "/session/create.xml" },
        { "user id no GUID", { "ON /users/login.xml 200 " + PortalQuote("<Reply><UserId>nope</UserId></Reply>") }, 243,
          { 243, 0, 0, 0 }, "/users/login.xml" },
        { "unknown second factor", { "ON /users/login.xml 200 " + PortalQuote("<Reply><AuthType>Pigeon</AuthType></Reply>") },
          243, { 243, 0, 0, 0 }, "/users/login.xml" },
        { "no alias", { "ON /my_account/game_accounts.xml 200 " + PortalQuote("<Reply></Reply>") }, 244, { 0, 0, 0, 0 },
          "/my_account/game_accounts.xml" },
        { "list reply failed", { "ON /my_account/game_accounts.xml 500 s" }, 249, { 0, 0, 0, 0 },
          "/my_account/game_accounts.xml" },
        { "two aliases", { "ON /my_account/game_accounts.xml 200 " +
                           PortalQuote("<Reply><Row><Alias>a</Alias></Row><Row><Alias>b</Alias></Row></Reply>") },
          245, { 0, 0, 0, 0 }, "/my_account/game_accounts.xml" },
        { "token no GUID", { "ON /my_account/token.xml 200 " + PortalQuote("<Reply><Token>x</Token></Reply>") }, 243,
          { 243, 0, 0, 0 }, "/my_account/token.xml" },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        Gate("RESET");
        for (const std::string & command : c.gate)
            Gate(command);
        g_authPosts.clear();
        InTurn([] { NetGameClientPortalLogin(L"ann@example.com", L"pw", nullptr); });
        std::string last;
        for (PortalRequestSeen seen = NextRequest(); seen.method != "NONE"; seen = NextRequest(c.result ? 300 : 10000)) {
            last = seen.path;
            if (last == "/my_account/token.xml")
                break;
        }
        EXPECT_EQ(last, c.lastPath);
        GcLoginResult result = c.result ? LoginResult() : TransactionAfterToken(L"Portal", true);
        EXPECT_EQ(result.result, c.result);
        EXPECT_EQ(std::vector<u16>(result.portalError, result.portalError + 4),
                  std::vector<u16>(c.words, c.words + 4));
        if (c.result == 244 || c.result == 249) {
            EXPECT_STREQ(result.accountName, L"ann@example.com");
        }
        // A portal failure makes no transaction.
        if (c.result) {
            EXPECT_EQ(PeerCommand(&m_peer, "NEXT 100"), "NONE");
        }
        EXPECT_EQ(CountPosts(GC_KIND_LOGIN), 1u);
    }

    // Without the portal: 248 at once, and nothing reaches the gate.
    g_authPosts.clear();
    InTurn([] { GcPortalShutdown(); });
    InTurn([] { NetGameClientPortalLogin(L"ann@example.com", L"pw", nullptr); });
    EXPECT_EQ(LoginResult().result, 248u);
    EXPECT_EQ(NextRequest(300).method, "NONE");
    InTurn([this] { GcPortalInit(std::wstring(m_gateAddress.begin(), m_gateAddress.end()).c_str()); });
}

TEST_F(GcPortalPeerTest, GcPortalPeerCancelDuringTheSessionStep) {
    StartReady();
    Gate("ON /session/create.xml STALL");
    InTurn([] { NetGameClientPortalLogin(L"ann@example.com", L"secret", nullptr); });
    ExpectRequest("GET", "/session/create.xml", "Velm 0", "");
    InTurn([] { NetGameClientCancel(GC_TRANS_PORTAL_LOGIN); });
    EXPECT_EQ(LoginResult().result, 1u);
    // The late session reply is dropped: no log-in request, no second result.
    Gate("RELEASE");
    EXPECT_EQ(NextRequest(1500).method, "NONE");
    EXPECT_EQ(CountPosts(GC_KIND_LOGIN), 1u);
    EXPECT_FALSE(GcPortalIsSessionValid());

    // The portal is free for the next log-in.
    Gate("RESET");
    g_authPosts.clear();
    InTurn([] { NetGameClientPortalLogin(L"ann@example.com", L"secret", nullptr); });
    ExpectRequest("GET", "/session/create.xml", "Velm 0", "");
    ExpectRequest("POST", "/users/login.xml", "Velm S-1", LoginBody("ann@example.com", "secret"));
    EXPECT_EQ(AccountsTokenAndTransaction("Alias1", L"Portal", true).result, 0u);
}

// The store platform started from the stand-in library in the archive: its
// ticket goes as the password, with <NoSync />, under the platform's id and
// provider, and the log-in ends at the authentication server.
TEST_F(GcPortalPeerTest, GcPortalPeerPlatformTicketLogIn) {
    CPlatformStandIn standIn(L"GcPortalPeerPlatform");
    StartReady();
    std::string ticket;
    InTurn([&] { ticket = standIn.RequestTicket(); });
    EXPECT_EQ(ticket, STEAM_STANDIN_TICKET_TEXT);
    ASSERT_TRUE(TurnUntilPosted(213));
    EXPECT_EQ(LastPost(213)->Word(), 0u);
    g_authPosts.clear();

    InTurn([] { NetGameClientPlatformLogin(false, nullptr); });
    ExpectRequest("GET", "/session/create.xml", "Velm 0", "");
    ExpectRequest("POST", "/users/login.xml", "Velm S-1",
                  "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>76561197960269970</LoginName>\n"
                  "\t<Provider>Steam</Provider>\n\t<Password>" + PortalBase64(STEAM_STANDIN_TICKET_TEXT) +
                  "</Password>\n\t<NoCreate />\n\t<NoSync />\n</Request>\n");
    EXPECT_EQ(AccountsTokenAndTransaction("Alias1", L"Steam", true).result, 0u);
    // The library stays loaded until the client stops, and the stand-in's
    // folder goes with the stand-in.
    Stop();
}

// With an alias and the create flag: the alias is the login name and the
// portal may create the account. The ticket and ids are the test's.
TEST_F(GcPortalPeerTest, GcPortalPeerPlatformAliasLogIn) {
    StartReady();
    InTurn([] { GcPortalLoginPlatform(true, L"my<alias>", L"Steam", "7656", "ff"); });
    ExpectRequest("GET", "/session/create.xml", "Velm 0", "");
    ExpectRequest("POST", "/users/login.xml", "Velm S-1",
                  "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>my&lt;alias&gt;</LoginName>\n"
                  "\t<Provider>Steam</Provider>\n\t<Password>" + PortalBase64("ff") +
                  "</Password>\n\t<NoSync />\n</Request>\n");
}

// domain\user without a password: the security package's first token as
// the key data, as far as the system's package goes.
TEST_F(GcPortalPeerTest, GcPortalPeerDomainLogIn) {
    StartReady();
    InTurn([] { NetGameClientPortalLogin(L"WORKGROUP\\ann;extra", L"", nullptr); });
    ExpectRequest("GET", "/session/create.xml", "Velm 0", "");
    PortalRequestSeen seen = NextRequest(3000);
    if (seen.method == "NONE") {
        // The package gave no token (Wine without its NTLM helper): the
        // log-in ends with the package's failure.
        GcLoginResult result = LoginResult();
        EXPECT_EQ(result.result, 48u);
        RecordProperty("domain", "no NTLM token from the system");
        return;
    }
    EXPECT_EQ(seen.path, "/users/login.xml");
    const std::string head = "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>WORKGROUP\\ann;extra</LoginName>\n"
                             "\t<Provider>Ad</Provider>\n\t<KeyData>";
    ASSERT_EQ(seen.body.rfind(head, 0), 0u) << seen.body;
    size_t      end     = seen.body.find("</KeyData>");
    std::string keyData = seen.body.substr(head.size(), end - head.size());
    std::vector<u8> token(Base64DecodeSize((unsigned)keyData.size()));
    token.resize(Base64Decode((unsigned)keyData.size(), keyData.data(), (unsigned)token.size(), token.data()));
    ASSERT_GE(token.size(), 12u);
    EXPECT_EQ(std::string((const char *)token.data(), 8), std::string("NTLMSSP\0", 8));
    // The gate's default reply has no key data: the exchange ends unexpected.
    EXPECT_EQ(LoginResult().result, 243u);
}
