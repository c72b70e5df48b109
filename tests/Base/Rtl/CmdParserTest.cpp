// CmdParserTest: tests of the command-line parser.
// Option matching and values, positional arguments, response files and reported problems.
#include "Base/Rtl/CmdParser.h"
#include "Base/Rtl/Log.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

enum {
    ID_NAME = 1, ID_ON, ID_PORT, ID_DELTA, ID_SCALE, ID_TEXT, ID_A, ID_B, ID_CASE, ID_PORTAL, ID_DUP1, ID_DUP2,
};

const CmdArgDef s_named[] = {
    { CMD_TYPE_SWITCH,                       L"name",   ID_NAME },
    { CMD_TYPE_SWITCH | CMD_SWITCH_ON,       L"on",     ID_ON },
    { CMD_TYPE_UNSIGNED,                     L"port",   ID_PORT },
    { CMD_TYPE_INT,                          L"delta",  ID_DELTA },
    { CMD_TYPE_FLOAT,                        L"scale",  ID_SCALE },
    { CMD_TYPE_STRING,                       L"text",   ID_TEXT },
    { CMD_TYPE_SWITCH,                       L"a",      ID_A },
    { CMD_TYPE_SWITCH,                       L"b",      ID_B },
    { CMD_TYPE_STRING | CMD_CASE_SENSITIVE,  L"Case",   ID_CASE },
    { CMD_TYPE_STRING,                       L"portal", ID_PORTAL },
    { CMD_TYPE_STRING,                       L"dup",    ID_DUP1 },
    { CMD_TYPE_STRING,                       L"DUP",    ID_DUP2 },
};

struct Problem {
    unsigned     code;
    std::wstring message;
    std::wstring arg;
    std::wstring value;
};

struct Collected {
    std::vector<Problem>      problems;
    std::vector<std::wstring> extras;
    bool                      acceptExtras = false;
};

void OnError (const wchar_t * message, unsigned code, const wchar_t * arg, const wchar_t * value, void * param) {
    Collected * collected = (Collected *)param;
    collected->problems.push_back({ code, message, arg ? arg : L"<null>", value ? value : L"<null>" });
}

bool OnExtra (const wchar_t * arg, void * param) {
    Collected * collected = (Collected *)param;
    collected->extras.push_back(arg);
    return collected->acceptExtras;
}

std::string Codes (const Collected & collected) {
    std::string codes;
    for (const Problem & problem : collected.problems)
        codes += (codes.empty() ? "" : ",") + std::to_string(problem.code);
    return codes;
}

std::wstring Text (HCmdParser parser, unsigned id) {
    return (const wchar_t *)CmdGetArgValue(parser, id);
}

float Float (HCmdParser parser, unsigned id) {
    u32   bits = (u32)CmdGetArgValue(parser, id);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string Narrow (const std::wstring & text) {
    return std::string(text.begin(), text.end());
}

} // namespace

//============================================================================
// Named options
//============================================================================
TEST(CmdParser, DefaultsBeforeParsing) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(CmdGetArgValue(parser, ID_NAME), 0u);
    EXPECT_EQ(CmdGetArgValue(parser, ID_ON), 1u);
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 0u);
    EXPECT_EQ(CmdGetArgValue(parser, ID_SCALE), 0u);
    EXPECT_EQ(Text(parser, ID_TEXT), L"");
    // An empty command line changes nothing and succeeds.
    Collected collected;
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"", &collected));
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L" \t\r\n\x1A ", &collected));
    EXPECT_EQ(Codes(collected), "");
    EXPECT_EQ(CmdGetArgValue(parser, ID_ON), 1u);
    EXPECT_EQ(Text(parser, ID_TEXT), L"");
    HandleClose(parser);
}

namespace {

// Values after parsing; text null means the empty text.
struct NamedCase {
    const wchar_t * cmdLine;
    bool            result;
    const char *    codes;      // reported problems in order
    u32             name, on, port, delta, a, b;
    const wchar_t * text;
};

const NamedCase s_namedCases[] = {
    // cmdLine                          result codes    name on port  delta        a  b  text
    { L"-name",                         true,  "",      1, 1, 0,     0,           0, 0, nullptr },
    { L"/name",                         true,  "",      1, 1, 0,     0,           0, 0, nullptr },
    { L"-name-",                        true,  "",      0, 1, 0,     0,           0, 0, nullptr },
    { L"-name+",                        true,  "",      1, 1, 0,     0,           0, 0, nullptr },
    { L"-NaMe",                         true,  "",      1, 1, 0,     0,           0, 0, nullptr },
    { L"--name",                        true,  "",      1, 1, 0,     0,           0, 0, nullptr },
    { L"-name -name",                   true,  "",      1, 1, 0,     0,           0, 0, nullptr },
    { L"-on",                           true,  "",      0, 0, 0,     0,           0, 0, nullptr },
    { L"-on-",                          true,  "",      0, 0, 0,     0,           0, 0, nullptr },
    { L"-on+",                          true,  "",      0, 1, 0,     0,           0, 0, nullptr },
    { L"-name=+ -on:-",                 true,  "",      1, 0, 0,     0,           0, 0, nullptr },
    { L"-name=yes",                     true,  "2",     0, 1, 0,     0,           0, 0, nullptr },
    { L"-name+ -name=",                 true,  "2",     1, 1, 0,     0,           0, 0, nullptr },
    // Several switches in one token.
    { L"-ab",                           true,  "",      0, 1, 0,     0,           1, 1, nullptr },
    { L"-a-b",                          true,  "",      0, 1, 0,     0,           0, 1, nullptr },
    { L"-name/a+b-",                    true,  "",      1, 1, 0,     0,           1, 0, nullptr },
    { L"-aon",                          true,  "",      0, 0, 0,     0,           1, 0, nullptr },
    // Numbers: after = or :, in the next token, or joined to the name.
    { L"-port=6112",                    true,  "",      0, 1, 6112,  0,           0, 0, nullptr },
    { L"-port:6112",                    true,  "",      0, 1, 6112,  0,           0, 0, nullptr },
    { L"-port 6112",                    true,  "",      0, 1, 6112,  0,           0, 0, nullptr },
    { L"-port6112",                     true,  "",      0, 1, 6112,  0,           0, 0, nullptr },
    { L"/PORT=6112",                    true,  "",      0, 1, 6112,  0,           0, 0, nullptr },
    { L"-port=0x1F",                    true,  "",      0, 1, 31,    0,           0, 0, nullptr },
    { L"-port=017",                     true,  "",      0, 1, 15,    0,           0, 0, nullptr },
    { L"-port=61x",                     true,  "2",     0, 1, 61,    0,           0, 0, nullptr },
    { L"-port=x",                       true,  "2",     0, 1, 0,     0,           0, 0, nullptr },
    { L"-port=1 -port=2",               true,  "",      0, 1, 2,     0,           0, 0, nullptr },
    { L"-port=4294967295",              true,  "",      0, 1, 0xFFFFFFFF, 0,      0, 0, nullptr },
    { L"-delta=-5",                     true,  "",      0, 1, 0,     (u32)-5,     0, 0, nullptr },
    // A value that is due takes the next token whatever it begins with.
    { L"-delta -5",                     true,  "",      0, 1, 0,     (u32)-5,     0, 0, nullptr },
    { L"-port -name",                   true,  "2",     0, 1, 0,     0,           0, 0, nullptr },
    // A value option with nothing after it waits; at the end nothing is set.
    { L"-port",                         true,  "",      0, 1, 0,     0,           0, 0, nullptr },
    { L"-port/name 7",                  true,  "",      1, 1, 7,     0,           0, 0, nullptr },
    // Strings.
    { L"-text=hello",                   true,  "",      0, 1, 0,     0,           0, 0, L"hello" },
    { L"-text hello",                   true,  "",      0, 1, 0,     0,           0, 0, L"hello" },
    { L"-texthello",                    true,  "",      0, 1, 0,     0,           0, 0, L"hello" },
    { L"-text=a-b/c:d",                 true,  "",      0, 1, 0,     0,           0, 0, L"a-b/c:d" },
    { L"-text=\"a b\"",                 true,  "",      0, 1, 0,     0,           0, 0, L"a b" },
    { L"-text \"a b\"",                 true,  "",      0, 1, 0,     0,           0, 0, L"a b" },
    { L"\"-text=a b\" -name",           true,  "",      1, 1, 0,     0,           0, 0, L"a b" },
    { L"-text=one -text=two",           true,  "",      0, 1, 0,     0,           0, 0, L"two" },
    { L"-text \"\"",                    true,  "",      0, 1, 0,     0,           0, 0, L"" },
    { L"-text=x\t-name\r\n-on",         true,  "",      1, 0, 0,     0,           0, 0, L"x" },
    // Unknown options: reported, then the token is a surplus argument that ends the parse.
    { L"-zzz",                          false, "0,4",   0, 1, 0,     0,           0, 0, nullptr },
    { L"-name -zzz -port=5",            false, "0,4",   1, 1, 0,     0,           0, 0, nullptr },
    { L"-name-zzz",                     false, "0,4",   0, 1, 0,     0,           0, 0, nullptr },
    // Names match as prefixes: the switch b takes "b" of "bogus" before "ogus" is unknown.
    { L"-bogus",                        false, "0,4",   0, 1, 0,     0,           0, 1, nullptr },
    { L"loose",                         false, "4",     0, 1, 0,     0,           0, 0, nullptr },
    // A bad value warns and the parse goes on.
    { L"-port=9z -name",                true,  "2",     1, 1, 9,     0,           0, 0, nullptr },
};

} // namespace

TEST(CmdParser, NamedOptionTable) {
    for (const NamedCase & row : s_namedCases) {
        SCOPED_TRACE(Narrow(row.cmdLine));
        HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
        Collected  collected;
        EXPECT_EQ(CmdParse(parser, nullptr, OnError, row.cmdLine, &collected), row.result);
        EXPECT_EQ(Codes(collected), row.codes);
        EXPECT_EQ(CmdGetArgValue(parser, ID_NAME), row.name);
        EXPECT_EQ(CmdGetArgValue(parser, ID_ON), row.on);
        EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), row.port);
        EXPECT_EQ(CmdGetArgValue(parser, ID_DELTA), row.delta);
        EXPECT_EQ(CmdGetArgValue(parser, ID_A), row.a);
        EXPECT_EQ(CmdGetArgValue(parser, ID_B), row.b);
        EXPECT_EQ(Text(parser, ID_TEXT), row.text ? row.text : L"");
        HandleClose(parser);
    }
}

TEST(CmdParser, FloatValues) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-scale=1.5", &collected));
    EXPECT_EQ(Float(parser, ID_SCALE), 1.5f);
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-scale -0.25", &collected));
    EXPECT_EQ(Float(parser, ID_SCALE), -0.25f);
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-scale=2.5q", &collected));
    EXPECT_EQ(Float(parser, ID_SCALE), 2.5f);
    EXPECT_EQ(Codes(collected), "2");
    HandleClose(parser);
}

TEST(CmdParser, LongestNameWins) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-portal=web -port=80", &collected));
    EXPECT_EQ(Text(parser, ID_PORTAL), L"web");
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 80u);
    // The longest name that begins the piece takes the rest as its value.
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-portalx -port81", &collected));
    EXPECT_EQ(Text(parser, ID_PORTAL), L"x");
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 81u);
    EXPECT_EQ(Codes(collected), "");
    HandleClose(parser);
}

TEST(CmdParser, EqualNamesExactFirstPrefixLast) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    // A whole-piece match is taken at once: the first definition.
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-dup=1", &collected));
    EXPECT_EQ(Text(parser, ID_DUP1), L"1");
    EXPECT_EQ(Text(parser, ID_DUP2), L"");
    // Of prefixes of equal length the last definition wins.
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-dup2", &collected));
    EXPECT_EQ(Text(parser, ID_DUP1), L"1");
    EXPECT_EQ(Text(parser, ID_DUP2), L"2");
    HandleClose(parser);
}

TEST(CmdParser, CaseSensitiveName) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-Case=x", &collected));
    EXPECT_EQ(Text(parser, ID_CASE), L"x");
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"-case=y", &collected));
    EXPECT_EQ(Text(parser, ID_CASE), L"x");
    EXPECT_EQ(Codes(collected), "0,4");
    HandleClose(parser);
}

TEST(CmdParser, TwoSwitchesInOneTokenYieldToALongerName) {
    const CmdArgDef defs[] = {
        { CMD_TYPE_SWITCH, L"a",  1 },
        { CMD_TYPE_SWITCH, L"b",  2 },
        { CMD_TYPE_SWITCH, L"ab", 3 },
    };
    HCmdParser parser = CmdParserCreate(defs, arrsize(defs));
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"-ab", nullptr));
    EXPECT_EQ(CmdGetArgValue(parser, 1), 0u);
    EXPECT_EQ(CmdGetArgValue(parser, 2), 0u);
    EXPECT_EQ(CmdGetArgValue(parser, 3), 1u);
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"-aba", nullptr));
    EXPECT_EQ(CmdGetArgValue(parser, 1), 1u);
    HandleClose(parser);
}

TEST(CmdParser, MessagesOfEveryCode) {
    const CmdArgDef defs[] = {
        { CMD_TYPE_UNSIGNED,                   L"port",  1 },
        { CMD_ARG_REQUIRED | CMD_TYPE_STRING,  nullptr,  2 },
    };
    HCmdParser parser = CmdParserCreate(defs, arrsize(defs));
    Collected  collected;
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"-port=61x @CmdNoSuchFile.rsp", &collected));
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"-bogus extra", &collected));
    ASSERT_EQ(Codes(collected), "2,1,3,0,4");
    const Problem * p = collected.problems.data();
    EXPECT_EQ(p[0].message, L"Argument port invalid value: 61x");
    EXPECT_EQ(p[0].arg, L"port");
    EXPECT_EQ(p[0].value, L"61x");
    EXPECT_EQ(p[1].message, L"Invalid file: CmdNoSuchFile.rsp");
    EXPECT_EQ(p[1].arg, L"CmdNoSuchFile.rsp");
    EXPECT_EQ(p[2].message, L"Too few arguments");
    EXPECT_EQ(p[2].arg, L"<null>");
    // The unknown option names the piece; the token then fills the positional argument.
    EXPECT_EQ(p[3].message, L"Invalid argument: bogus");
    EXPECT_EQ(p[3].arg, L"bogus");
    EXPECT_EQ(Text(parser, 2), L"-bogus");
    EXPECT_EQ(p[4].message, L"Too many arguments: extra");
    EXPECT_EQ(p[4].arg, L"extra");
    HandleClose(parser);
}

TEST(CmdParser, LongMessageArgumentIsCut) {
    std::wstring longName(1000, L'q');
    std::wstring cmdLine = L"-" + longName;
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_FALSE(CmdParse(parser, OnExtra, OnError, cmdLine.c_str(), &collected));
    ASSERT_EQ(Codes(collected), "0,4");
    // The message is bounded; the argument itself comes whole.
    EXPECT_EQ(collected.problems[0].arg, longName);
    std::wstring format = L"Invalid argument: %s";
    EXPECT_EQ(collected.problems[0].message.size(), format.size() + 255);
    EXPECT_EQ(collected.problems[0].message.substr(0, 20), L"Invalid argument: qq");
    HandleClose(parser);
}

//============================================================================
// Positional arguments
//============================================================================
namespace {

const CmdArgDef s_positional[] = {
    { CMD_ARG_REQUIRED | CMD_TYPE_STRING,   nullptr, 20 },
    { CMD_ARG_OPTIONAL | CMD_TYPE_UNSIGNED, nullptr, 21 },
    { CMD_ARG_REQUIRED | CMD_TYPE_INT,      nullptr, 22 },
    { CMD_TYPE_SWITCH,                      L"v",    23 },
};

struct PositionalCase {
    const wchar_t * cmdLine;
    bool            accept;     // the extra-argument procedure accepts
    bool            result;
    const char *    codes;
    const wchar_t * first;
    u32             optional, required, v;
    const char *    extras;     // tokens handed to the extra-argument procedure, '|' between
};

const PositionalCase s_positionalCases[] = {
    // Required ones are filled first, in table order, then the optional one.
    { L"one 2 3",               false, true,  "",    L"one",   3, 2, 0, "" },
    { L"one 2",                 false, true,  "",    L"one",   0, 2, 0, "" },
    { L"one",                   false, false, "3",   L"one",   0, 0, 0, "" },
    { L"",                      false, false, "3",   L"",      0, 0, 0, "" },
    { L"\"a b\" -v 2",          false, true,  "",    L"a b",   0, 2, 1, "" },
    { L"one 2 3 4",             false, false, "4",   L"one",   3, 2, 0, "4" },
    { L"one 2 3 4 5",           true,  true,  "",    L"one",   3, 2, 0, "4|5" },
    { L"one 2 3 4 -v",          false, false, "4",   L"one",   3, 2, 0, "4" },
    { L"one 2x",                false, true,  "2",   L"one",   0, 2, 0, "" },
    { L"-bogus 2",              false, true,  "0",   L"-bogus", 0, 2, 0, "" },
    { L"one 2 3 -bogus",        true,  true,  "0",   L"one",   3, 2, 0, "-bogus" },
};

} // namespace

TEST(CmdParser, PositionalTable) {
    for (const PositionalCase & row : s_positionalCases) {
        SCOPED_TRACE(Narrow(row.cmdLine));
        HCmdParser parser = CmdParserCreate(s_positional, arrsize(s_positional));
        Collected  collected;
        collected.acceptExtras = row.accept;
        EXPECT_EQ(CmdParse(parser, OnExtra, OnError, row.cmdLine, &collected), row.result);
        EXPECT_EQ(Codes(collected), row.codes);
        EXPECT_EQ(Text(parser, 20), row.first);
        EXPECT_EQ(CmdGetArgValue(parser, 21), row.optional);
        EXPECT_EQ(CmdGetArgValue(parser, 22), row.required);
        EXPECT_EQ(CmdGetArgValue(parser, 23), row.v);
        std::string extras;
        for (const std::wstring & extra : collected.extras)
            extras += (extras.empty() ? "" : "|") + Narrow(extra);
        EXPECT_EQ(extras, row.extras);
        HandleClose(parser);
    }
}

TEST(CmdParser, SurplusWithoutProceduresFails) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    EXPECT_FALSE(CmdParse(parser, nullptr, nullptr, L"-bogus", nullptr));
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"-port=5x", nullptr));
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 5u);
    HandleClose(parser);
}

//============================================================================
// Ids
//============================================================================
TEST(CmdParser, SparseIdsAreFound) {
    const CmdArgDef defs[] = {
        { CMD_TYPE_UNSIGNED, L"big",   100000 },
        { CMD_TYPE_UNSIGNED, L"small", 0 },
        { CMD_TYPE_UNSIGNED, L"top",   0xFFFFFFFF },
        { CMD_TYPE_UNSIGNED, L"mid",   5 },
    };
    HCmdParser parser = CmdParserCreate(defs, arrsize(defs));
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"-big=1 -small=2 -top=3 -mid=4", nullptr));
    EXPECT_EQ(CmdGetArgValue(parser, 100000), 1u);
    EXPECT_EQ(CmdGetArgValue(parser, 0), 2u);
    EXPECT_EQ(CmdGetArgValue(parser, 0xFFFFFFFF), 3u);
    EXPECT_EQ(CmdGetArgValue(parser, 5), 4u);
    HandleClose(parser);
}

TEST(CmdParser, StringValueStaysValidUntilReplaced) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"-text=first", nullptr));
    std::wstring first = Text(parser, ID_TEXT);
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"-name", nullptr));
    EXPECT_EQ(Text(parser, ID_TEXT), first);
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"-text=second", nullptr));
    EXPECT_EQ(Text(parser, ID_TEXT), L"second");
    HandleClose(parser);
}

// A string value may be the password: the parser's own copy is wiped before
// its block goes back to the heap, whether a later value replaces it or the
// parser closes. The heap may write its links into the first bytes of a freed
// block, so only the text beyond them is compared.
TEST(CmdParser, FreedStringValuesAreWiped) {
    const std::wstring secret = L"S3cret.Passw0rd.that.must.not.stay.in.freed.memory";
    const size_t       heapLinkChars = 16;
    for (bool replaced : { true, false }) {
        HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
        ASSERT_TRUE(CmdParse(parser, nullptr, nullptr, (L"-text=" + secret).c_str(), nullptr));
        const volatile wchar_t * block = (const wchar_t *)CmdGetArgValue(parser, ID_TEXT);
        ASSERT_EQ(Text(parser, ID_TEXT), secret);

        if (replaced)
            ASSERT_TRUE(CmdParse(parser, nullptr, nullptr, L"-text=x", nullptr));
        else
            HandleClose(parser);

        unsigned left = 0;
        for (size_t i = heapLinkChars; i < secret.size(); ++i)
            left += block[i] == secret[i];
        EXPECT_EQ(left, 0u) << (replaced ? "replaced" : "closed");
        if (replaced)
            HandleClose(parser);
    }
}

//============================================================================
// The process's own command line
//============================================================================
TEST(CmdParser, NullCommandLineIsTheProcessArgumentsWithoutProgramName) {
    int        argc = 0;
    wchar_t ** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    ASSERT_NE(argv, nullptr);
    std::vector<std::wstring> expected(argv + 1, argv + argc);
    LocalFree(argv);

    // With no definitions every token is an extra argument.
    HCmdParser parser = CmdParserCreate(nullptr, 0);
    Collected  collected;
    collected.acceptExtras = true;
    EXPECT_TRUE(CmdParse(parser, OnExtra, nullptr, nullptr, &collected));
    EXPECT_EQ(collected.extras, expected);
    HandleClose(parser);
}

//============================================================================
// Response files
//============================================================================
namespace {

const char SCRATCH[] = "CmdParserScratch";

class CmdParserFile : public ::testing::Test {
protected:
    void SetUp () override {
        TestRemoveTree(L"CmdParserScratch");
        CreateDirectoryA(SCRATCH, nullptr);
        m_log = LogQueueCreate(0);
    }
    void TearDown () override {
        LogQueueDestroy(m_log);
        TestRemoveTree(L"CmdParserScratch");
    }

    // By a path of any characters, relative to the test's folder.
    static void WritePath (const std::wstring & path, const std::string & bytes) {
        FILE * file = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    static void WriteBytes (const char * name, const std::string & bytes) {
        std::string path = std::string(SCRATCH) + "\\" + name;
        WritePath(std::wstring(path.begin(), path.end()), bytes);
    }

    // UTF-16 little-endian bytes, with the byte-order mark when asked.
    static std::string Utf16 (const std::wstring & text, bool bom = true) {
        std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
        for (wchar_t ch : text) {
            bytes += (char)(ch & 0xFF);
            bytes += (char)(ch >> 8);
        }
        return bytes;
    }

    std::vector<std::wstring> ErrorLines () {
        std::vector<std::wstring> lines;
        int severity;
        while (const wchar_t * text = LogQueueRead(m_log, &severity)) {
            if (severity == LOG_ERROR)
                lines.push_back(text);
        }
        return lines;
    }

    LogQueue * m_log = nullptr;
};

} // namespace

TEST_F(CmdParserFile, OptionsReadInPlace) {
    WriteBytes("opts.rsp", Utf16(L"-port=7 -text \"x y\"\r\n-name\r\n"));
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"-port=1 @CmdParserScratch\\opts.rsp -on", &collected));
    EXPECT_EQ(Codes(collected), "");
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 7u);
    EXPECT_EQ(Text(parser, ID_TEXT), L"x y");
    EXPECT_EQ(CmdGetArgValue(parser, ID_NAME), 1u);
    EXPECT_EQ(CmdGetArgValue(parser, ID_ON), 0u);
    EXPECT_TRUE(ErrorLines().empty());

    // Options after the file override it; a value due at its end is the next token.
    WriteBytes("tail.rsp", Utf16(L"-port"));
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"\"@CmdParserScratch\\opts.rsp\" -port=9 @CmdParserScratch\\tail.rsp 11", &collected));
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 11u);
    EXPECT_EQ(Codes(collected), "");
    HandleClose(parser);
}

TEST_F(CmdParserFile, NestedFiles) {
    WriteBytes("outer.rsp", Utf16(L"-name @CmdParserScratch\\inner.rsp -a"));
    WriteBytes("inner.rsp", Utf16(L"-text=inner"));
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    EXPECT_TRUE(CmdParse(parser, nullptr, nullptr, L"@CmdParserScratch\\outer.rsp", nullptr));
    EXPECT_EQ(CmdGetArgValue(parser, ID_NAME), 1u);
    EXPECT_EQ(Text(parser, ID_TEXT), L"inner");
    EXPECT_EQ(CmdGetArgValue(parser, ID_A), 1u);
    HandleClose(parser);
}

TEST_F(CmdParserFile, FileWithoutByteOrderMarkIsReportedNotTrusted) {
    WriteBytes("nobom.rsp", Utf16(L"-port=7", false));
    WriteBytes("utf8.rsp", "-port=8");
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"@CmdParserScratch\\nobom.rsp -name", &collected));
    ASSERT_EQ(Codes(collected), "1");
    EXPECT_EQ(collected.problems[0].message, L"Invalid file: CmdParserScratch\\nobom.rsp");
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 0u);
    // Parsing goes on after the file.
    EXPECT_EQ(CmdGetArgValue(parser, ID_NAME), 1u);

    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"@CmdParserScratch\\utf8.rsp", &collected));
    EXPECT_EQ(Codes(collected), "1,1");
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 0u);

    std::vector<std::wstring> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(L"nobom.rsp"), std::wstring::npos);
    EXPECT_NE(errors[1].find(L"utf8.rsp"), std::wstring::npos);
    HandleClose(parser);
}

TEST_F(CmdParserFile, MalformedFiles) {
    struct Row {
        const char * name;
        std::string  bytes;
        bool         result;
        u32          port;
    };
    const Row rows[] = {
        { "empty.rsp",    "",                                false, 0 },
        { "onebyte.rsp",  "\xFF",                            false, 0 },
        { "bigend.rsp",   std::string("\xFE\xFF\0-", 4),     false, 0 },
        { "bomonly.rsp",  "\xFF\xFE",                        true,  0 },
        // An odd last byte is no character and is never read past.
        { "odd.rsp",      Utf16(L"-port=12") + "3",          true,  12 },
        // A zero character ends the text.
        { "zero.rsp",     Utf16(std::wstring(L"-port=5\0-port=6", 15)), true, 5 },
        { "unclosed.rsp", Utf16(L"-text \"open"),            true,  0 },
    };
    for (const Row & row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(row.name, row.bytes);
        std::wstring cmdLine = L"@CmdParserScratch\\" + std::wstring(row.name, row.name + strlen(row.name));
        HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
        Collected  collected;
        EXPECT_EQ(CmdParse(parser, nullptr, OnError, cmdLine.c_str(), &collected), row.result);
        EXPECT_EQ(Codes(collected), row.result ? "" : "1");
        EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), row.port);
        HandleClose(parser);
    }
}

TEST_F(CmdParserFile, SelfNamingFileEnds) {
    WriteBytes("self.rsp", Utf16(L"-name @CmdParserScratch\\self.rsp"));
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"@CmdParserScratch\\self.rsp", &collected));
    EXPECT_EQ(Codes(collected), "1");
    EXPECT_EQ(CmdGetArgValue(parser, ID_NAME), 1u);
    EXPECT_EQ(ErrorLines().size(), 1u);
    HandleClose(parser);
}

TEST_F(CmdParserFile, OversizedFileIsRefused) {
    // Padded with UTF-16 spaces to the limit and one character past it.
    std::string bytes = Utf16(L"-port=3");
    while (bytes.size() < CMD_MAX_FILE_BYTES)
        bytes += std::string(" \0", 2);
    WriteBytes("limit.rsp", bytes);
    bytes += std::string(" \0", 2);
    WriteBytes("big.rsp", bytes);
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"@CmdParserScratch\\big.rsp", &collected));
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 0u);
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, L"@CmdParserScratch\\limit.rsp", &collected));
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 3u);
    EXPECT_EQ(Codes(collected), "1");
    HandleClose(parser);
}

TEST_F(CmdParserFile, MissingFileFailsButParsingGoesOn) {
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, L"@ @CmdParserScratch -port=4", &collected));
    EXPECT_EQ(Codes(collected), "1,1");
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 4u);
    HandleClose(parser);
}

//============================================================================
// Programming errors
//============================================================================
TEST(CmdParserDeath, Misuse) {
    const CmdArgDef named[]   = { { CMD_TYPE_SWITCH, L"x", 3 } };
    const CmdArgDef badPos[]  = { { CMD_ARG_OPTIONAL | CMD_TYPE_SWITCH, L"x", 1 } };
    const CmdArgDef badType[] = { { 0x500, L"x", 1 } };
    EXPECT_ASSERTION(CmdGetArgValue(nullptr, 1), "ptr");
    // Closed again, so that the handle count stays exact for the tests after it.
    HCmdParser parser = CmdParserCreate(named, 1);
    EXPECT_ASSERTION(CmdGetArgValue(parser, 1), "arg");
    HandleClose(parser);
    EXPECT_ASSERTION(CmdParserCreate(badPos, 1), "flagged || !def[loop].name");
    EXPECT_ASSERTION(CmdParserCreate(badType, 1), "No valid case for switch variable 'argType'");
}

// A file named outside ASCII is read by its wide name, and a problem with
// one names it as it was given.
TEST_F(CmdParserFile, NonAsciiFileNameIsReadAndNamedInErrors) {
    // A bare name of two characters past the Latin range, in the current
    // folder, as `@日本` gives it.
    const std::wstring bare = L"\x65E5\x672C";
    WritePath(bare, Utf16(L"-port=22"));
    HCmdParser first    = CmdParserCreate(s_named, arrsize(s_named));
    Collected  problems;
    bool       bareRead = CmdParse(first, nullptr, OnError, (L"@" + bare).c_str(), &problems);
    DeleteFileW(bare.c_str());
    EXPECT_TRUE(bareRead);
    EXPECT_EQ(Codes(problems), "");
    EXPECT_EQ(CmdGetArgValue(first, ID_PORT), 22u);
    HandleClose(first);
    ErrorLines();

    const std::wstring name = L"CmdParserScratch\\\x65E5\x672C";
    WritePath(name, Utf16(L"-port=21"));
    HCmdParser parser = CmdParserCreate(s_named, arrsize(s_named));
    Collected  collected;
    EXPECT_TRUE(CmdParse(parser, nullptr, OnError, (L"@" + name).c_str(), &collected));
    EXPECT_EQ(Codes(collected), "");
    EXPECT_EQ(CmdGetArgValue(parser, ID_PORT), 21u);

    const std::wstring missing = L"CmdParserScratch\\\x6771\x4EAC.rsp";
    EXPECT_FALSE(CmdParse(parser, nullptr, OnError, (L"@" + missing).c_str(), &collected));
    ASSERT_EQ(Codes(collected), "1");
    EXPECT_EQ(collected.problems[0].message, L"Invalid file: " + missing);
    std::vector<std::wstring> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(missing), std::wstring::npos) << "the log line names it wrongly";
    HandleClose(parser);
}

// Command lines fit to be shown: the secret option's value reads *** in every
// form the parser takes it in, and nothing else changes.
TEST(CmdParserMask, SecretValueIsMaskedInEveryForm) {
    struct Row {
        const wchar_t * line;
        const wchar_t * shown;
    };
    const Row rows[] = {
        { L"-log -password=Hidden1 -email=a@b.c", L"-log -password=*** -email=a@b.c" },
        { L"-password Hidden1 -log", L"-password *** -log" },
        { L"/PASSWORD:Hidden1", L"/PASSWORD:***" },
        { L"-passwordHidden1", L"-password***" },
        { L"-logpassword=Hidden1", L"-logpassword=***" },
        { L"\"-password=Hidden 1\" x", L"-password=*** x" },
        { L"-password= \"Hidden 1\" -log", L"-password= *** -log" },
        { L"\"C:\\a b\\Vd.exe\"  -password\tHidden1", L"\"C:\\a b\\Vd.exe\"  -password\t***" },
        { L"-password", L"-password" },
        { L"password=Hidden1 @password.rsp -log", L"password=Hidden1 @password.rsp -log" },
        { L"", L"" },
    };
    for (const Row & row : rows) {
        wchar_t shown[128];
        CmdMaskSecret(shown, arrsize(shown), row.line, L"password");
        EXPECT_EQ(std::wstring(shown), std::wstring(row.shown)) << std::wstring(row.line).size();
    }

    // Cut to the room given, always terminated.
    wchar_t small[8];
    CmdMaskSecret(small, arrsize(small), L"-password=Hidden1", L"password");
    EXPECT_EQ(std::wstring(small), L"-passwo");
}
