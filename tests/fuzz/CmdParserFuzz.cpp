// CmdParserFuzz: untrusted command lines and response files parsed against a fixed option table.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Base/Rtl/CmdParser.h"
#include "Base/Rtl/Str.h"

#include <string>
#include <vector>

enum { ARG_LOG, ARG_SOUND, ARG_WIDTH, ARG_PORT, ARG_GAMMA, ARG_SERVER, ARG_PASS, ARG_ACCOUNT, ARG_SLOT };

static const CmdArgDef s_defs[] = {
    { CMD_ARG_NAMED | CMD_TYPE_SWITCH, L"log", ARG_LOG },
    { CMD_ARG_NAMED | CMD_TYPE_SWITCH | CMD_SWITCH_ON, L"sound", ARG_SOUND },
    { CMD_ARG_NAMED | CMD_TYPE_INT, L"w", ARG_WIDTH },
    { CMD_ARG_NAMED | CMD_TYPE_UNSIGNED, L"port", ARG_PORT },
    { CMD_ARG_NAMED | CMD_TYPE_FLOAT, L"gamma", ARG_GAMMA },
    { CMD_ARG_NAMED | CMD_TYPE_STRING, L"server", ARG_SERVER },
    { CMD_ARG_NAMED | CMD_TYPE_STRING | CMD_CASE_SENSITIVE, L"Pass", ARG_PASS },
    { CMD_ARG_REQUIRED | CMD_TYPE_STRING, nullptr, ARG_ACCOUNT },
    { CMD_ARG_OPTIONAL | CMD_TYPE_UNSIGNED, nullptr, ARG_SLOT },
};

// Everything a parse gave, so that two parses of the same input can be compared.
struct CmdOutcome {
    bool                      result = false;
    std::vector<std::u16string> reports;

    bool operator== (const CmdOutcome &) const = default;
};

static std::u16string Text (const wchar_t * str) {
    std::u16string text;
    for (; *str; ++str)
        text += (char16_t)*str;
    return text;
}

// Extra tokens beginning with 'x' are taken; any other is a surplus one.
static bool ExtraArg (const wchar_t * arg, void * param) {
    ((CmdOutcome *)param)->reports.push_back(u"extra " + Text(arg));
    return arg[0] == L'x';
}

static void Error (const wchar_t * message, unsigned code, const wchar_t * arg, const wchar_t * value, void * param) {
    FUZZ_CHECK(code <= CMD_ERR_TOO_MANY);
    FUZZ_CHECK((arg == nullptr) == (code == CMD_ERR_TOO_FEW));
    FUZZ_CHECK((value != nullptr) == (code == CMD_ERR_INVALID_VALUE));
    std::u16string report = Text(message) + u"|" + (char16_t)(u'0' + code);
    if (arg)
        report += u"|" + Text(arg);
    if (value)
        report += u"|" + Text(value);
    ((CmdOutcome *)param)->reports.push_back(report);
}

static CmdOutcome Parse (const wchar_t * line) {
    CmdOutcome outcome;
    HCmdParser parser = CmdParserCreate(s_defs, arrsize(s_defs));
    outcome.result    = CmdParse(parser, ExtraArg, Error, line, &outcome);
    for (unsigned id = ARG_LOG; id <= ARG_SLOT; ++id) {
        uintptr_t value = CmdGetArgValue(parser, id);
        if (id == ARG_SERVER || id == ARG_PASS || id == ARG_ACCOUNT)
            outcome.reports.push_back(Text((const wchar_t *)value));   // a terminated text, always
        else if (id == ARG_LOG || id == ARG_SOUND)
            FUZZ_CHECK(value <= 1);
        else
            FUZZ_CHECK(value <= 0xFFFFFFFFu);
    }
    HandleClose(parser);
    return outcome;
}

// Layout: UTF-16 units; a zero unit ends the command line, and each later
// zero unit ends the content of the next response file, named "1", "2", "3"
// (so "@1" on the line reads the first). A last odd byte is dropped.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        if (!data[i] && !data[i + 1] && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back().append((const char *)data + i, 2);
    }
    MemFileClear();
    static const wchar_t * const names[] = { L"1", L"2", L"3" };
    for (size_t i = 1; i < parts.size(); ++i)
        MemFileSet(names[i - 1], parts[i]);

    // The line in a block of its exact size, so that a read past its end is seen.
    FuzzBlock line((unsigned)parts[0].size() + 2);
    memcpy(line.data, parts[0].data(), parts[0].size());
    CmdOutcome first = Parse((const wchar_t *)line.data);
    // Nothing of one parse leaks into the next: the same input gives the same outcome.
    FUZZ_CHECK(Parse((const wchar_t *)line.data) == first);
    MemFileClear();
    return 0;
}
