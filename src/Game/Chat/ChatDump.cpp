// ChatDump: the chat log's shown lines written to the next numbered text file of the user data folder's "ChatDumps".
#include "Game/Chat/ChatLogInt.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"

#define CHAT_DUMP_FOLDER        L"ChatDumps"
#define CHAT_DUMP_PATTERN       L"vd???.txt"
#define CHAT_DUMP_NAME_FORMAT   L"vd%03u.txt"
// The name's characters, terminator included.
#define CHAT_DUMP_NAME_CHARS    10
// Dumps are numbered 0..CHAT_DUMP_NUMBERS-1, three digits.
#define CHAT_DUMP_NUMBERS       1000
#define CHAT_DUMP_DIGITS        3

// The line end appended (twice) after every line.
#define CHAT_TEXT_LINE_END      2
// %str1% the dump file written; %str1% the folder whose numbers are all used.
#define CHAT_TEXT_DUMP_WRITTEN  37650
#define CHAT_TEXT_DUMP_FULL     37651
#define CHAT_CHANNEL_SYSTEM     10

// The number after the largest of the folder's dumps, or, past the last
// number, the smallest unused; false when every number is used.
static bool ChooseNumber (const wchar_t * folder, unsigned * number) {
    wchar_t pattern[MAX_PATH];
    PathAddFilename(pattern, folder, CHAT_DUMP_PATTERN, arrsize(pattern));
    TArray<PathFoundFile> files;
    PathFindFiles(&files, pattern, PATH_FIND_FILES);

    bool     used[CHAT_DUMP_NUMBERS] = {};
    unsigned largest                 = 0;
    for (const PathFoundFile & file : files) {
        const wchar_t * name  = OsPathGetFileName(file.path);
        unsigned        stem  = (unsigned)(OsPathGetExtension(name) - name);
        if (stem < CHAT_DUMP_DIGITS)
            continue;
        // The file names are the player's folder's: only three digits make a number.
        unsigned value  = 0;
        bool     digits = true;
        for (unsigned i = stem - CHAT_DUMP_DIGITS; i < stem; ++i) {
            digits = digits && name[i] >= L'0' && name[i] <= L'9';
            value  = value * 10 + (unsigned)(name[i] - L'0');
        }
        if (!digits || value >= CHAT_DUMP_NUMBERS)
            continue;
        used[value] = true;
        if (value > largest)
            largest = value;
    }
    if (largest + 1 < CHAT_DUMP_NUMBERS) {
        *number = largest + 1;
        return true;
    }
    for (unsigned n = 0; n < CHAT_DUMP_NUMBERS; ++n) {
        if (!used[n]) {
            *number = n;
            return true;
        }
    }
    return false;
}

// The decoded lines arrive: the file is chosen and written now.
static void DumpOnDecoded (void *, const wchar_t * text) {
    wchar_t folder[MAX_PATH];
    InGetUserDataPath(folder, arrsize(folder));
    // Without a user data folder a bare name would land in the working folder.
    if (!folder[0])
        return;
    wchar_t dumps[MAX_PATH];
    PathAddFilename(dumps, folder, CHAT_DUMP_FOLDER, arrsize(dumps));
    // A path cut to fit would name another file.
    if (StrLen(dumps) + 1 + CHAT_DUMP_NAME_CHARS > MAX_PATH)
        return;
    if (PathCreateDirectory(dumps, PATH_CREATE_PARENTS) != PATH_CREATED)
        return;
    unsigned number = 0;
    if (!ChooseNumber(dumps, &number)) {
        CommCliPostCodedText(CHAT_CHANNEL_SYSTEM,
                             TextBuildParams(CHAT_TEXT_DUMP_FULL, TEXT_PARAM_STR1, dumps, TEXT_PARAM_END));
        return;
    }
    wchar_t name[CHAT_DUMP_NAME_CHARS];
    wchar_t path[MAX_PATH];
    StrPrintf(name, arrsize(name), CHAT_DUMP_NAME_FORMAT, number);
    PathAddFilename(path, dumps, name, arrsize(path));

    TArray<wchar_t> units;
    for (const wchar_t * c = text; *c; ++c) {
        if (*c == L'\n')
            units.Add(L'\r');
        units.Add(*c);
    }
    units.Add(0);
    HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return;
    FileWrite(file, units.Data(), (unsigned)units.Bytes());
    HandleClose(file);
    CommCliPostCodedText(CHAT_CHANNEL_SYSTEM,
                         TextBuildParams(CHAT_TEXT_DUMP_WRITTEN, TEXT_PARAM_STR1, path, TEXT_PARAM_END));
}

void ChatLogDumpVisible () {
    const CtChatLog * log = ChatLogGet();
    if (!log)
        return;
    TextBuffer coded;
    for (unsigned c = 0; c < CHAT_LOG_LINES; ++c) {
        const ChatLogEntry & entry = log->entries[(log->next + c) % CHAT_LOG_LINES];
        if (!entry.text || ChatChannelIsHidden(entry.commType))
            continue;
        TextAppendCoded(&coded, entry.text);
        TextAppend(&coded, CHAT_TEXT_LINE_END);
        TextAppend(&coded, CHAT_TEXT_LINE_END);
    }
    if (!coded.Count())
        return;
    TextDecode(coded.Data(), DumpOnDecoded, nullptr);
}
