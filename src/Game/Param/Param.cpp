// Param: the program's command-line options, parsed once at start and read by id from then on.
#include "Game/Param/Param.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/CmdParser.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <string.h>

static const CmdArgDef s_options[] = {
    { CMD_TYPE_STRING,   L"authsrv",        PARAM_AUTHSRV },
    { CMD_TYPE_SWITCH,   L"autologin",      PARAM_AUTOLOGIN },
    { CMD_TYPE_SWITCH,   L"bmp",            PARAM_BMP },
    { CMD_TYPE_STRING,   L"character",      PARAM_CHARACTER },
    { CMD_TYPE_SWITCH,   L"diag",           PARAM_DIAG },
    { CMD_TYPE_SWITCH,   L"dsound",         PARAM_DSOUND },
    { CMD_TYPE_STRING,   L"email",          PARAM_EMAIL },
    { CMD_TYPE_SWITCH,   L"exit",           PARAM_EXIT },
    { CMD_TYPE_UNSIGNED, L"fps",            PARAM_FPS },
    { CMD_TYPE_SWITCH,   L"fqdn",           PARAM_FQDN },
    { CMD_TYPE_SWITCH,   L"lodfull",        PARAM_LODFULL },
    { CMD_TYPE_SWITCH,   L"image",          PARAM_IMAGE },
    { CMD_TYPE_SWITCH,   L"log",            PARAM_LOG },
    { CMD_TYPE_STRING,   L"map",            PARAM_MAP },
    { CMD_TYPE_SWITCH,   L"mce",            PARAM_MCE },
    { CMD_TYPE_STRING,   L"mock",           PARAM_MOCK },
    { CMD_TYPE_SWITCH,   L"mute",           PARAM_MUTE },
    { CMD_TYPE_SWITCH,   L"nofqdn",         PARAM_NOFQDN },
    { CMD_TYPE_SWITCH,   L"nopatchui",      PARAM_NOPATCHUI },
    { CMD_TYPE_SWITCH,   L"noshaders",      PARAM_NOSHADERS },
    { CMD_TYPE_SWITCH,   L"nosound",        PARAM_NOSOUND },
    { CMD_TYPE_SWITCH,   L"noui",           PARAM_NOUI },
    { CMD_TYPE_SWITCH,   L"oldfov",         PARAM_OLDFOV },
    { CMD_TYPE_SWITCH,   L"fmod",           PARAM_FMOD },
    { CMD_TYPE_STRING,   CMD_SECRET_OPTION, PARAM_PASSWORD },
    { CMD_TYPE_SWITCH,   L"perf",           PARAM_PERF },
    { CMD_TYPE_UNSIGNED, L"port",           PARAM_PORT },
    { CMD_TYPE_STRING,   L"portal",         PARAM_PORTAL },
    { CMD_TYPE_STRING,   L"portaldll",      PARAM_PORTALDLL },
    { CMD_TYPE_SWITCH,   L"prefresetlocal", PARAM_PREFRESETLOCAL },
    { CMD_TYPE_SWITCH,   L"repair",         PARAM_REPAIR },
    { CMD_TYPE_SWITCH,   L"resetmap",       PARAM_RESETMAP },
    { CMD_TYPE_SWITCH,   L"sndasio",        PARAM_SNDASIO },
    { CMD_TYPE_SWITCH,   L"sndfastbuf",     PARAM_SNDFASTBUF },
    { CMD_TYPE_SWITCH,   L"sndwinmm",       PARAM_SNDWINMM },
    { CMD_TYPE_UNSIGNED, L"sai",            PARAM_SAI },
    { CMD_TYPE_UNSIGNED, L"stress",         PARAM_STRESS },
    { CMD_TYPE_SWITCH,   L"uisizenormal",   PARAM_UISIZENORMAL },
    { CMD_TYPE_SWITCH,   L"uninstall",      PARAM_UNINSTALL },
    { CMD_TYPE_SWITCH,   L"update",         PARAM_UPDATE },
    { CMD_TYPE_SWITCH,   L"windowed",       PARAM_WINDOWED },
};
static_assert(arrsize(s_options) == 41, "the program has 41 command-line options");

static u32     s_flags[44];
static wchar_t s_strings[13][PARAM_STRING_CHARS];
static u32     s_values[6];
static bool    s_initialized;

// The command line comes from outside: each problem is logged (start-up
// holds the lines until its log file opens) and what the parser made of the
// rest stands.
static void LogProblem (const wchar_t * message, unsigned code, const wchar_t * arg, const wchar_t *, void * param) {
    switch (code) {
        case CMD_ERR_INVALID_FILE:
            // The parser has logged why the response file was refused.
            break;

        case CMD_ERR_TOO_MANY: {
            // A word after the password may be a piece of it: only its
            // length is told then. An option not understood may be the
            // password's misspelt: its value is not told either.
            HCmdParser      parser   = (HCmdParser)param;
            const wchar_t * password = (const wchar_t *)CmdGetArgValue(parser, PARAM_PASSWORD);
            if (password[0]) {
                LogPrint(LOG_ERROR, "Command line: a stray word of %u characters ends the options; the rest is not read",
                         (unsigned)StrLen(arg));
                break;
            }
            wchar_t shown[PARAM_STRING_CHARS];
            CmdMaskSecret(shown, arrsize(shown), arg, CMD_SECRET_OPTION);
            if (shown[0] == '-' || shown[0] == '/') {
                wchar_t * mark = StrChr(shown, L'=');
                if (!mark)
                    mark = StrChr(shown, L':');
                if (mark && mark[1])
                    StrCopy(mark + 1, L"***", arrsize(shown) - (size_t)(mark + 1 - shown));
            }
            LogPrintW(LOG_ERROR, L"Command line: the stray word \"%s\" ends the options; the rest is not read", shown);
            MemZeroSecure(shown, sizeof(shown));
            break;
        }

        default:
            LogPrintW(LOG_ERROR, L"Command line: %s", message);
            break;
    }
}

void ParamParse (const wchar_t * cmdLine) {
    memset(s_flags, 0, sizeof(s_flags));
    memset(s_strings, 0, sizeof(s_strings));
    memset(s_values, 0, sizeof(s_values));

    HCmdParser parser = CmdParserCreate(s_options, arrsize(s_options));
    ASSERT(parser);
    CmdParse(parser, nullptr, LogProblem, cmdLine, parser);

    for (const CmdArgDef * ptr = s_options; ptr < s_options + arrsize(s_options); ++ptr) {
        switch (ptr->flags & CMD_TYPE_MASK) {
            case CMD_TYPE_SWITCH:
                ASSERT(ptr->id - PARAM_FLAG_FIRST < arrsize(s_flags));
                s_flags[ptr->id - PARAM_FLAG_FIRST] = (u32)CmdGetArgValue(parser, ptr->id);
            break;

            case CMD_TYPE_STRING:
                ASSERT(ptr->id - PARAM_STRING_FIRST < arrsize(s_strings));
                StrCopy(s_strings[ptr->id - PARAM_STRING_FIRST],
                        (const wchar_t *)CmdGetArgValue(parser, ptr->id), PARAM_STRING_CHARS);
            break;

            case CMD_TYPE_UNSIGNED:
                ASSERT(ptr->id - PARAM_VALUE_FIRST < arrsize(s_values));
                s_values[ptr->id - PARAM_VALUE_FIRST] = (u32)CmdGetArgValue(parser, ptr->id);
            break;

            DEFAULT_FATAL(ptr->flags & CMD_TYPE_MASK);
        }
    }

    HandleClose(parser);
}

void ParamInitialize () {
    if (s_initialized)
        return;
    s_initialized = true;
    ParamParse(nullptr);
}

#define ASSERT_FLAG(flag) \
    ASSERT_TEXT((unsigned)(flag - PARAM_FLAG_FIRST) < arrsize(s_flags), \
                "flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0]))")
#define ASSERT_STRING(string) \
    ASSERT_TEXT((unsigned)(string - PARAM_STRING_FIRST) < arrsize(s_strings), \
                "string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))")
#define ASSERT_VALUE(value) \
    ASSERT_TEXT((unsigned)(value - PARAM_VALUE_FIRST) < arrsize(s_values), \
                "value - PARAM_VALUE_FIRST < (sizeof(s_values) / sizeof((s_values)[0]))")

u32 ParamGetFlag (ParamId flag) {
    ASSERT_FLAG(flag);
    return s_flags[flag - PARAM_FLAG_FIRST];
}

const wchar_t * ParamGetString (ParamId string) {
    ASSERT_STRING(string);
    return s_strings[string - PARAM_STRING_FIRST];
}

u32 ParamGetValue (ParamId value) {
    ASSERT_VALUE(value);
    return s_values[value - PARAM_VALUE_FIRST];
}

bool ParamSetFlag (ParamId flag, u32 value) {
    ASSERT_FLAG(flag);
    s_flags[flag - PARAM_FLAG_FIRST] = value;
    return true;
}

void ParamWipeString (ParamId string) {
    ASSERT_STRING(string);
    MemZeroSecure(s_strings[string - PARAM_STRING_FIRST], sizeof(s_strings[0]));
}

bool ParamSetString (ParamId string, const wchar_t * text) {
    ASSERT_STRING(string);
    ASSERT(text);
    StrCopy(s_strings[string - PARAM_STRING_FIRST], text, PARAM_STRING_CHARS);
    return true;
}
