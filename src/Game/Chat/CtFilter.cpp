// CtFilter: the chat filter: the fixed filter, the player's word lists and the server's word lists over a chat text.
#include "Game/Chat/CtFilter.h"
#include "Game/Chat/CtFilterForTest.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Profile.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Net/Const/ConstFilterChat.h"

// The message-of-the-day file of the archive: the server's word lists are its
// "ChatFilter" section.
#define CT_FILTER_MOTD_FILE_ID  10
#define CT_FILTER_SECTION       L"ChatFilter"

// The player's file is looked at no more often than this, since every shown
// line passes here.
#define CT_FILTER_CHECK_MS      1000

// A path as the file layer takes it.
#define CT_FILTER_PATH_CHARS    260

// Both word files are outside data. Every list is matched in full against
// every line shown, so the words taken from one file are capped, and so is a
// word's length; together the caps bound a file's lists to about 2 MB.
#define CT_FILTER_WORDS_MAX     4096
#define CT_FILTER_WORD_CHARS_MAX 256

// Entry kinds: the first unit of each entry.
#define CT_FILTER_KIND_WORD     L'w'    // whole words only
#define CT_FILTER_KIND_ANYWHERE L'a'    // anywhere in the text

// A word list: entries {kind, word, 0} one after the other, ended by one 0.
typedef TArray<wchar_t> CtWordList;

static CtWordList s_userCensor;
static CtWordList s_userSuppress;
static u64        s_userStoreTime;
static u32        s_userCheckMs;
static bool       s_userLoaded;

static CtWordList s_archiveCensor;
static CtWordList s_archiveSuppress;
static bool       s_archiveLoaded;

//============================================================================
// Reading the word lists
//============================================================================
static void AddEntry (CtWordList * list, wchar_t kind, const wchar_t * word, unsigned chars) {
    list->Add(kind);
    list->Append(word, chars);
    list->Add(0);
}

// Ends the list with its final 0, the mark the matching stops at.
static void EndList (CtWordList * list) {
    list->Add(0);
}

// The "ChatFilter" section of the profile file into the two lists, in the
// file's key order. False when the file does not open; the lists stay empty.
static bool ReadLists (const wchar_t * path, CtWordList * censor, CtWordList * suppress) {
    HProfile profile = ProfileCreate();
    bool     opened  = ProfileLoad(profile, path);
    if (opened) {
        unsigned     words = 0;
        HProfKeyEnum keys  = ProfileKeyEnumCreate(profile, CT_FILTER_SECTION);
        while (const wchar_t * key = ProfileKeyEnumNext(keys)) {
            unsigned chars = StrLen(key);
            if (!chars) {
                // An empty word is found in every text: it would censor
                // nothing or suppress everything.
                LogPrint(LOG_ERROR, "CtFilterRead: empty word left out");
                continue;
            }
            if (chars > CT_FILTER_WORD_CHARS_MAX) {
                LogPrint(LOG_ERROR, "CtFilterRead: word of %u characters (most %u) left out", chars,
                         CT_FILTER_WORD_CHARS_MAX);
                continue;
            }
            if (words == CT_FILTER_WORDS_MAX) {
                LogPrint(LOG_ERROR, "CtFilterRead: more than %u words, the rest left out", CT_FILTER_WORDS_MAX);
                break;
            }
            // The key's own values: ProfileGetString gives the default for a
            // missing or empty one.
            const wchar_t * action = ProfileGetString(profile, CT_FILTER_SECTION, key, L"Censor", 0);
            const wchar_t * scope  = ProfileGetString(profile, CT_FILTER_SECTION, key, L"", 1);
            wchar_t         kind   = StrCmpI(scope, L"Word") ? CT_FILTER_KIND_ANYWHERE : CT_FILTER_KIND_WORD;
            if (!StrCmpI(action, L"Censor"))
                AddEntry(censor, kind, key, chars);
            else if (!StrCmpI(action, L"Suppress"))
                AddEntry(suppress, kind, key, chars);
            else {
                LogPrint(LOG_ERROR, "CtFilterRead: a word's first value is neither Censor nor Suppress; left out");
                continue;
            }
            ++words;
        }
        HandleClose(keys);
    }
    HandleClose(profile);
    return opened;
}

// The player's lists, looked at again at most once a CT_FILTER_CHECK_MS and
// read again only when the file was stored later than the read ones.
static void RefreshUserLists () {
    u32 now = TimeGetMs();
    if (s_userLoaded && now - s_userCheckMs < CT_FILTER_CHECK_MS)
        return;
    s_userCheckMs = now;

    wchar_t folder[CT_FILTER_PATH_CHARS];
    wchar_t path[CT_FILTER_PATH_CHARS];
    InGetUserDataPath(folder, arrsize(folder));
    // Without a user data folder there is no file of the player's, and a
    // bare name would be looked for in the working folder.
    if (!folder[0])
        return;
    PathAddFilename(path, folder, CT_FILTER_USER_FILE, arrsize(path));
    HFile file = FileOpen(path, FILE_OPEN_SHARE_READ, nullptr);
    if (!file)
        return;
    u64 storeTime = FileGetWriteTime(file);
    HandleClose(file);
    if (s_userLoaded && storeTime <= s_userStoreTime)
        return;

    s_userCensor.Clear();
    s_userSuppress.Clear();
    ReadLists(path, &s_userCensor, &s_userSuppress);
    EndList(&s_userCensor);
    EndList(&s_userSuppress);
    s_userStoreTime = storeTime;
    s_userLoaded    = true;
}

// The server's lists, read once, and only after the server's chat-filter list
// was processed: it is what writes the file.
static void LoadArchiveLists () {
    if (s_archiveLoaded || NetGameClientGetChatFilterValue() != 0)
        return;
    wchar_t path[3];
    MakeArchiveFilePath(CT_FILTER_MOTD_FILE_ID, path);
    // The archive's file is outside data the game cannot do without here: its
    // absence is an error, said once.
    if (!ReadLists(path, &s_archiveCensor, &s_archiveSuppress))
        LogPrint(LOG_ERROR, "Failed to load message of the day file.");
    EndList(&s_archiveCensor);
    EndList(&s_archiveSuppress);
    s_archiveLoaded = true;
}

//============================================================================
// Matching
//============================================================================
// What may stand beside a whole word.
static bool IsWordBound (wchar_t ch) {
    switch (ch) {
        case 0:
        case L' ':
        case L'.':
        case L',':
        case L':':
        case L';':
        case L'<':
        case L'>':
        case L'"':
        case L'-':
            return true;
        default:
            return false;
    }
}

// Each entry's first occurrence in the text: suppressing empties the text and
// stops (true), censoring overwrites the word with '-' and goes on. A
// whole-word entry whose first occurrence stands inside a word is passed over.
static bool MatchList (const CtWordList & matches, wchar_t * text, bool suppress) {
    ASSERT(matches.Count() != 0);
    const wchar_t * entry = matches.Data();
    while (wchar_t kind = *entry) {
        const wchar_t * word  = entry + 1;
        unsigned        chars = StrLen(word);
        entry                 = word + chars + 1;

        wchar_t * found = StrStrI(text, word);
        if (!found)
            continue;
        if (kind == CT_FILTER_KIND_WORD) {
            if (found > text && !IsWordBound(found[-1]))
                continue;
            if (!IsWordBound(found[chars]))
                continue;
        }
        if (suppress) {
            text[0] = 0;
            return true;
        }
        for (unsigned i = 0; i < chars; ++i)
            found[i] = L'-';
    }
    return false;
}

static void MatchLists (const CtWordList & suppress, const CtWordList & censor, wchar_t * text) {
    if (!MatchList(suppress, text, true))
        MatchList(censor, text, false);
}

//============================================================================
// Interface
//============================================================================
void ChatFilterApply (wchar_t * text, unsigned level) {
    ASSERT(text);
    if (!text)
        return;
    ConstFilterChatText(text, level);

    RefreshUserLists();
    if (s_userLoaded)
        MatchLists(s_userSuppress, s_userCensor, text);

    if (!level)
        return;
    LoadArchiveLists();
    if (s_archiveLoaded)
        MatchLists(s_archiveSuppress, s_archiveCensor, text);
}

void ChatFilterResetForTest () {
    s_userCensor.Clear();
    s_userSuppress.Clear();
    s_userStoreTime = 0;
    s_userCheckMs   = 0;
    s_userLoaded    = false;
    s_archiveCensor.Clear();
    s_archiveSuppress.Clear();
    s_archiveLoaded = false;
}
