// EdMailTest: tests of the crash report's mail against the mail peer.
// The message and its dialogue, the server's replies and the parameter block at the end of the report.
#include "Base/Os/Win32/ErrDump/EdMailPeer.h"

#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Rtl/Product.h"

#include "TestUtil.h"

#include <string.h>
#include <string>

namespace {

const char MAIL_DOMAIN[] = "mail.test.invalid";
const char PLACEHOLDER[] = "crash@sender.test.invalid";
// Two mailboxes, the second after a space.
const char RECIPIENTS[]  = "first@bugs.test.invalid; second@bugs.test.invalid";

// A report with lines a server would take for the mail's end or strip a dot from.
const char MAIL_REPORT[] = "*--> Crash <--*\r\nAssertion: x\r\n.\r\n..two\r\n.hidden\r\nlast";

// The endpoints pointed at test values, restored afterwards.
class EdMailTest : public ::testing::Test {
protected:
    EdMailPeer m_peer;
    EdReport * m_report = nullptr;
    std::string m_saved[PRODUCT_ENDPOINTS];

    void SetUp () override {
        ED_REQUIRE_MAIL_PEER(m_peer);
        for (unsigned i = 0; i < PRODUCT_ENDPOINTS; ++i)
            m_saved[i] = ProductGetEndpoint(i);
        ProductSetEndpoint(PRODUCT_ENDPOINT_MAIL_DOMAIN, MAIL_DOMAIN);
        ProductSetEndpoint(PRODUCT_ENDPOINT_REPORT_SENDER, PLACEHOLDER);
        ProductSetEndpoint(PRODUCT_ENDPOINT_REPORT_RECIPIENTS, RECIPIENTS);
        m_report = EdReportAlloc();
        ASSERT_TRUE(m_report);
        StrCopyA(m_report->text, MAIL_REPORT, ED_TEXT_BYTES);
    }

    void TearDown () override {
        EdReportFree(m_report);
        EdSetMailConnectPortForTest(0);
        EdSetReporterEmail(L"");
        if (!m_saved[0].empty()) {
            for (unsigned i = 0; i < PRODUCT_ENDPOINTS; ++i)
                ProductSetEndpoint(i, m_saved[i].c_str());
        }
    }

    // The mail on its own thread, as the dialog sends it; ~0 when it never ends.
    unsigned SendAndWait (const char * notes, bool includeEmail) {
        HANDLE thread = (HANDLE)EdMailStart("Vd.exe", EdMailPeer::Server().c_str(), "Assertion",
                                            "C:\\src\\Base\\Thing.cpp", 77, notes, ED_TEXT_BYTES, m_report->text,
                                            false, includeEmail, nullptr);
        if (!thread)
            return ~0u;
        DWORD code = ~0u;
        if (WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0)
            GetExitCodeThread(thread, &code);
        else
            TerminateThread(thread, 2);
        CloseHandle(thread);
        return code;
    }
};

const std::vector<std::string> & MailDialogue () {
    static const std::vector<std::string> s_dialogue = {
        std::string("helo ") + MAIL_DOMAIN,
        std::string("mail from:<") + PLACEHOLDER + ">",
        "rcpt to:<first@bugs.test.invalid>",
        "rcpt to:<second@bugs.test.invalid>",
        "data",
        "quit",
    };
    return s_dialogue;
}

} // namespace

TEST_F(EdMailTest, MessageCarriesReportSenderAndNotes) {
    struct Case {
        const char *    notes;
        const wchar_t * reporter;
        bool            includeEmail;
        const char *    subjectEnd;
        const char *    sender;
        const char *    notesBlock;
    };
    const Case cases[] = {
        { "it froze\r\n.\r\nthen", L"player@home.test", true, " (notes)", "player@home.test",
          "User notes:\r\nit froze\r\n.\r\nthen\r\n" },
        { "", L"player@home.test", true, "", "player@home.test", "" },
        { "x", L"player@home.test", false, " (notes)", PLACEHOLDER, "User notes:\r\nx\r\n" },
        { nullptr, L"", true, "", PLACEHOLDER, "" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.sender + std::string(" ") + (c.notes ? c.notes : "(none)"));
        ASSERT_EQ(m_peer.Command("RESET"), "OK");
        StrCopyA(m_report->text, MAIL_REPORT, ED_TEXT_BYTES);
        EdSetReporterEmail(c.reporter);

        EXPECT_EQ(SendAndWait(c.notes, c.includeEmail), 0u);
        EdMailSession session = m_peer.Next();
        ASSERT_TRUE(session.ended);
        EXPECT_EQ(session.type, "08");
        EXPECT_EQ(session.commands, MailDialogue());
        std::string expected = std::string("From: ") + PLACEHOLDER + " <" + PLACEHOLDER + ">\r\n"
                             + "To: " + RECIPIENTS + "\r\n"
                             + "Subject: Error:Vd.exe Assertion (Thing.cpp:77)" + c.subjectEnd + "\r\n"
                             + "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n"
                             + MAIL_REPORT + "\r\n*--> Email from <--*\r\n" + c.sender + "\r\n\r\n"
                             + c.notesBlock + "\r\n";
        EXPECT_EQ(EdMailUnstuff(session.data), expected);
        // Every line that begins with a dot went out with one more.
        EXPECT_NE(session.data.find("\r\n..\r\n...two\r\n..hidden\r\n"), std::string::npos);
    }
}

// The mail counts as sent only once the server took the message; replies in
// pieces and continued replies are waited out; a reply that fills the
// buffer without a line end ends the mail.
TEST_F(EdMailTest, ServerRepliesDecideTheOutcome) {
    struct Case {
        const char * mode;
        unsigned     exitCode;
        const char * lastCommand;   // null: none
    };
    const Case cases[] = {
        { "MODE NORMAL", 0, "quit" },
        { "MODE MULTILINE", 0, "quit" },
        { "MODE LONG", 0, "quit" },
        { "MODE FULL", 1, nullptr },
        { "MODE REFUSE greeting 421", 1, nullptr },
        { "MODE REFUSE rcpt 550", 1, "rcpt to:<first@bugs.test.invalid>" },
        { "MODE REFUSE message 554", 1, "data" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(m_peer.Command("RESET"), "OK");
        ASSERT_EQ(m_peer.Command(c.mode), "OK");
        StrCopyA(m_report->text, MAIL_REPORT, ED_TEXT_BYTES);
        EXPECT_EQ(SendAndWait("", true), c.exitCode);
        EdMailSession session = m_peer.Next();
        ASSERT_TRUE(session.ended);
        EXPECT_FALSE(session.early) << "answered a continued reply line";
        if (c.lastCommand) {
            ASSERT_FALSE(session.commands.empty());
            EXPECT_EQ(session.commands.back(), c.lastCommand);
        }
        else {
            EXPECT_TRUE(session.commands.empty());
        }
        if (c.exitCode == 0) {
            EXPECT_EQ(session.commands, MailDialogue());
        }
    }
}

TEST_F(EdMailTest, ParameterBlockFillsTheReportsEnd) {
    struct Case {
        unsigned     offset;    // of the text in the report buffer: the block aligns down
        const char * server;
        const char * host;
        unsigned     port;
    };
    const Case cases[] = {
        { 0, "bugs.example.invalid:6112", "bugs.example.invalid", 6112 },
        { 3, "127.0.0.1", "127.0.0.1", 25 },
        { 5, "h:0x1A0B", "h", 0x1A0B },
        { 1, "h:017", "h", 15 },
        { 0, "h:99999", "h", 0 },       // no port at all: the mail fails
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.server);
        char *   text = m_report->text + c.offset;
        unsigned size = ED_TEXT_BYTES - c.offset;
        memset(text, 'r', size);
        EdMailParams * params = EdMailPrepare("Vd.exe", c.server, "Exception", "Thing.cpp", 5, "n", size, text, true);
        ASSERT_TRUE(params);
        EXPECT_EQ((uintptr_t)params, ((uintptr_t)text + size - ED_MAIL_PARAMS_BYTES) & ~(uintptr_t)7);
        EXPECT_LE((char *)params + sizeof(EdMailParams), text + size);
        EXPECT_EQ(strlen(text), (size_t)((char *)params - text - 1)) << "the report ends before the block";
        EXPECT_EQ(params->text, text);
        EXPECT_STREQ(params->host, c.host);
        EXPECT_EQ(params->port, c.port);
        EXPECT_STREQ(params->subject, "Error:Vd.exe Exception (Thing.cpp:5) (notes)");
    }
}

// A server named without a port is an ordinary mail server on port 25,
// which gets no connection-type byte. No test can listen on port 25: the
// prepared block names it, and the connection is led to the peer.
TEST_F(EdMailTest, NoPortMeansPort25WithoutTheTypeByte) {
    ASSERT_EQ(m_peer.Command("TYPEBYTE 0"), "OK");
    EdMailParams * params = EdMailPrepare("Vd.exe", "127.0.0.1", "Assertion", "Thing.cpp", 5, "", ED_TEXT_BYTES,
                                          m_report->text, true);
    ASSERT_TRUE(params);
    ASSERT_EQ(params->port, 25u);
    EdSetMailConnectPortForTest(EdMailPeer::Port());
    EXPECT_EQ(EdMailSend(params), 0u);
    EdMailSession session = m_peer.Next();
    ASSERT_TRUE(session.ended);
    EXPECT_EQ(session.type, "none");
    EXPECT_EQ(session.commands, MailDialogue()) << "the first command is the greeting's answer, nothing before it";
}
