// GcPortalXmlTest: the portal's reply scanner, its HTTP result codes, and the texts its requests are made of.
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Base64.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/GcPortalXml.h"
#include "TestUtil.h"

#include <string>
#include <vector>

namespace {

std::string XmlSpanText (const GcXmlSpan & span) {
    return std::string(span.text, span.bytes);
}

// The content of the first element of the name under the root, or
// "<no root>" / "<none>".
std::string XmlFindText (const std::string & document, const char * name) {
    GcXmlElement root;
    if (!GcXmlRoot(document.data(), (unsigned)document.size(), &root))
        return "<no root>";
    GcXmlElement element;
    if (!GcXmlFind(root.content, name, &element))
        return "<none>";
    return XmlSpanText(element.content);
}

} // namespace

TEST(GcPortalXml, FindsElementsByNameWithinTheReplyOnly) {
    const struct {
        const char * name;
        std::string  document;
        const char * element;
        const char * expected;
    } cases[] = {
        { "plain", "<Reply><Session>abc</Session></Reply>", "Session", "abc" },
        { "declaration, comment, white space",
          "<?xml version=\"1.0\"?>\r\n<!-- <Session>no</Session> -->\t<Reply>\n<Session>s1</Session>\n</Reply>",
          "Session", "s1" },
        { "names without case", "<REPLY><session>q</SESSION></REPLY>", "Session", "q" },
        { "nested", "<Reply><A><B><UserId>u</UserId></B></A></Reply>", "UserId", "u" },
        { "self-closing is empty", "<Reply><Session/><Token>t</Token></Reply>", "Session", "" },
        { "self-closing with attributes", "<Reply><Session a=\"1\" b=2 /></Reply>", "Session", "" },
        { "content taken unchanged", "<Reply><Session> a&amp;b </Session></Reply>", "Session", " a&amp;b " },
        { "child elements inside", "<Reply><Row><Alias>x</Alias></Row></Reply>", "Row", "<Alias>x</Alias>" },
        { "quoted > in an attribute", "<Reply><Session a=\"x>y\">t</Session></Reply>", "Session", "t" },
        { "a longer name is another", "<Reply><SessionId>1</SessionId></Reply>", "Session", "<none>" },
        { "missing", "<Reply><Token>t</Token></Reply>", "Session", "<none>" },
        { "element never closed", "<Reply><Session>abc</Reply>", "Session", "<no root>" },
        { "root never closed", "<Reply><Session>abc</Session>", "Session", "<no root>" },
        { "cut inside a tag", "<Reply><Sess", "Session", "<no root>" },
        { "cut inside a quoted value", "<Reply a=\"", "Session", "<no root>" },
        { "a bare <", "<", "Session", "<no root>" },
        { "a close first", "</Reply><Reply/>", "Session", "<no root>" },
        { "empty", "", "Session", "<no root>" },
        { "zero byte ends a name", std::string("<Reply><Ses\0sion>x</Session></Reply>", 36), "Session", "<none>" },
        { "comment never closed", "<!-- <Reply><Session>x</Session></Reply>", "Session", "<no root>" },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlFindText(c.document, c.element), c.expected);
    }
}

TEST(GcPortalXml, WalksEveryRowAndReadsAttributes) {
    const std::string document =
        "<Reply>\n<Row><Alias>first</Alias></Row>\n<Row/>\n<Row><Other>o</Other></Row>\n"
        "<Row><X><Alias>second</Alias></X></Row>\n</Reply>";
    GcXmlElement root;
    ASSERT_TRUE(GcXmlRoot(document.data(), (unsigned)document.size(), &root));
    std::vector<std::string> aliases;
    const char *             cursor = nullptr;
    GcXmlElement             row;
    unsigned                 rows = 0;
    while (GcXmlFind(root.content, "Row", &row, &cursor)) {
        ++rows;
        GcXmlElement alias;
        if (GcXmlFind(row.content, "Alias", &alias))
            aliases.push_back(XmlSpanText(alias.content));
    }
    EXPECT_EQ(rows, 4u);
    EXPECT_EQ(aliases, (std::vector<std::string>{ "first", "second" }));

    const std::string tag = "<Error code=\"17\" server=5  module = '6' line=-2 flag/>";
    ASSERT_TRUE(GcXmlRoot(tag.data(), (unsigned)tag.size(), &root));
    const struct {
        const char * name;
        const char * value;
    } attributes[] = { { "code", "17" }, { "server", "5" }, { "module", "6" }, { "line", "-2" }, { "flag", "" },
                       { "Code", nullptr }, { "cod", nullptr } };
    for (const auto & a : attributes) {
        SCOPED_TRACE(a.name);
        GcXmlSpan value;
        bool      found = GcXmlAttribute(root, a.name, &value);
        EXPECT_EQ(found, a.value != nullptr);
        if (found && a.value) {
            EXPECT_EQ(XmlSpanText(value), a.value);
        }
    }
}

TEST(GcPortalXml, HttpResultsBecomeCodes) {
    const struct {
        const char * name;
        unsigned     error;
        u32          status;
        const char * body;
        u16          words[4];
    } cases[] = {
        { "no complete response", 1, 0, "", { 58, 0, 0, 0 } },
        { "200", 0, 200, "", { 0, 0, 0, 0 } },
        { "299", 0, 299, "<Error code=\"17\"/>", { 0, 0, 0, 0 } },
        { "404", 0, 404, "<Error code=\"17\"/>", { 52, 0, 0, 0 } },
        { "403 with its error", 0, 403, "<Error code=\"17\" server=\"2\" module=\"3\" line=\"-4\"/>", { 17, 2, 3, 0xFFFC } },
        { "error root without case, unquoted", 0, 400, "<?xml version=\"1.0\"?><error code=42></error>", { 42, 0, 0, 0 } },
        { "a word that is no number stays", 0, 403, "<Error code=\"17x\" server=\"9\" line=\"\"/>", { 243, 9, 0, 0 } },
        { "unsigned words refuse a sign", 0, 403, "<Error code=\"-1\" server=\"-2\"/>", { 0xFFFF, 0, 0, 0 } },
        { "a number too large stays", 0, 403, "<Error code=\"99999999999\"/>", { 243, 0, 0, 0 } },
        { "compared over the name's length", 0, 403, "<Err code=\"9\"/>", { 9, 0, 0, 0 } },
        { "a longer root is no error", 0, 403, "<Errors code=\"9\"/>", { 243, 0, 0, 0 } },
        { "4xx without error element", 0, 418, "<Reply/>", { 243, 0, 0, 0 } },
        { "4xx with a broken body", 0, 403, "<Error code=\"17\"", { 243, 0, 0, 0 } },
        { "500", 0, 500, "", { 48, 0, 0, 0 } },
        { "599", 0, 599, "<Error code=\"17\"/>", { 48, 0, 0, 0 } },
        { "3xx", 0, 302, "<Error code=\"17\"/>", { 243, 0, 0, 0 } },
        { "600", 0, 600, "", { 243, 0, 0, 0 } },
        { "199", 0, 199, "", { 243, 0, 0, 0 } },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        GcWebReply     reply  = { c.status, (u32)strlen(c.body), (const u8 *)c.body };
        GcPortalStatus status = { 7, 7, 7, 7 };
        GcPortalClassify(c.error, c.error ? nullptr : &reply, &status);
        EXPECT_EQ(status.code, c.words[0]);
        EXPECT_EQ(status.server, c.words[1]);
        EXPECT_EQ(status.module, c.words[2]);
        EXPECT_EQ(status.line, c.words[3]);
    }
}

TEST(GcPortalXml, SessionTextsThatMayGoIntoTheHeader) {
    const struct {
        const char * name;
        std::string  session;
        bool         accepted;
    } cases[] = {
        { "plain", "3F2504E0-4F89", true },
        { "longest that fits", std::string(122, 'a'), true },
        { "one byte more", std::string(123, 'a'), false },
        { "carriage return and line feed", "abc\r\nX-Evil: 1", false },
        { "tab", "a\tb", false },
        { "zero byte", std::string("a\0b", 3), false },
        { "delete", "a\x7f", false },
        { "spaces and UTF-8 pass", "a b \xC3\xA9", true },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        char value[GC_PORTAL_AUTH_BYTES];
        memset(value, 'Z', sizeof(value));
        bool accepted = GcPortalMakeAuthorization(c.session.data(), (unsigned)c.session.size(), value);
        EXPECT_EQ(accepted, c.accepted);
        if (accepted && c.accepted) {
            EXPECT_EQ(std::string(value), "Velm " + c.session);
        }
    }
}

TEST(GcPortalXml, RequestBodiesEscapeEveryValue) {
    TArray<char> escaped;
    GcPortalAppendEscaped(&escaped, "a&b<c>d\"e'f&amp;");
    EXPECT_STREQ(escaped.Data(), "a&amp;b&lt;c&gt;d&quot;e&apos;f&amp;amp;");

    const struct {
        const char * name;
        const char * login;
        const char * provider;
        const char * secret;
        const char * keyData;
        unsigned     flags;
        const char * expected;
    } cases[] = {
        { "password", "ann@example.com", "", "cGFzcw==", nullptr, 0,
          "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>ann@example.com</LoginName>\n"
          "\t<Provider>Portal</Provider>\n\t<Password>cGFzcw==</Password>\n</Request>\n" },
        { "platform ticket", "7656119", "Steam", "MGExYg==", nullptr, GC_PORTAL_FLAG_NO_SYNC,
          "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>7656119</LoginName>\n"
          "\t<Provider>Steam</Provider>\n\t<Password>MGExYg==</Password>\n\t<NoSync />\n</Request>\n" },
        { "platform, no account made", "al", "Steam", "eA==", nullptr, GC_PORTAL_FLAG_NO_SYNC | GC_PORTAL_FLAG_NO_CREATE,
          "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>al</LoginName>\n"
          "\t<Provider>Steam</Provider>\n\t<Password>eA==</Password>\n\t<NoCreate />\n\t<NoSync />\n</Request>\n" },
        { "domain", "CORP\\ann", "", "", "TlRMTVNTUAAB", 0,
          "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>CORP\\ann</LoginName>\n"
          "\t<Provider>Ad</Provider>\n\t<KeyData>TlRMTVNTUAAB</KeyData>\n</Request>\n" },
        { "markup in every value", "a<b>&\"'", "S&<", "x'y", nullptr, 0,
          "<Request>\n\t<GameCode>vd1</GameCode>\n\t<LoginName>a&lt;b&gt;&amp;&quot;&apos;</LoginName>\n"
          "\t<Provider>S&amp;&lt;</Provider>\n\t<Password>x&apos;y</Password>\n</Request>\n" },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        TArray<char> body;
        GcPortalBuildLoginBody(&body, "vd1", c.login, c.provider, c.secret, c.keyData, c.flags);
        EXPECT_STREQ(body.Data(), c.expected);
    }
}

TEST(GcPortalXml, PlainHttpOnlyToLoopback) {
    const struct {
        const wchar_t * option;
        bool            secure;
    } cases[] = {
        { L"localhost", false },
        { L"LocalHost", false },
        { L"127.0.0.1", false },
        { L"127.0.0.9", false },
        { L"127.255.10.254", false },
        { L"::1", false },
        { L"[::1]", false },
        { L"portal.example.org", true },
        { L"127.0.0.1.example.org", true },
        { L"localhost.example.org", true },
        { L"128.0.0.1", true },
        { L"10.0.0.1", true },
        { L"127.0.0", true },
        { L"127.0.0.256", true },
        { L"127.0.0.0001", true },
        { L"0127.0.0.1", true },
        { L"127.0.0.1:80", true },
        { L"::2", true },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.option)));
        GcPortalGate gate;
        GcPortalChooseGate(c.option, &gate);
        EXPECT_EQ(gate.secure, c.secure);
        EXPECT_EQ(gate.port, 6601u);
        EXPECT_STREQ(gate.prefix, "/Spawned/Lumbrel");
        wchar_t host[GC_PORTAL_HOST_CHARS];
        StrFromUtf8(host, gate.host, GC_PORTAL_HOST_CHARS);
        EXPECT_STREQ(host, c.option);
    }

    // Without the option: the product's gate, over HTTPS on its default port.
    std::string saved = ProductGetEndpoint(PRODUCT_ENDPOINT_PORTAL_HOST);
    ProductSetEndpoint(PRODUCT_ENDPOINT_PORTAL_HOST, "gate.test.invalid");
    for (const wchar_t * option : { (const wchar_t *)nullptr, L"" }) {
        GcPortalGate gate;
        GcPortalChooseGate(option, &gate);
        EXPECT_STREQ(gate.host, "gate.test.invalid");
        EXPECT_TRUE(gate.secure);
        EXPECT_EQ(gate.port, 0u);
        EXPECT_STREQ(gate.prefix, "");
    }
    ProductSetEndpoint(PRODUCT_ENDPOINT_PORTAL_HOST, saved.c_str());
}
