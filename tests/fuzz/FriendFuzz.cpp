// FriendFuzz: the authentication service's friend notifications, whole, cut short and with names without their end, mixed with the player's own requests, fed to the friend list.
#include "FuzzUtil.h"
#include "seam/FriendSeam.h"

#include "Game/Friend/Friend.h"
#include "Game/Net/Cli/GcAuthTrans.h"

#include <vector>

// The names records draw from: a few, so that notifications meet entries.
static const wchar_t * const kNames[] = { L"Ann", L"Bob", L"Cid", L"Grim", L"", L"Ann Char", L"ann", L"Bob Char" };

// A name field from a selector byte: with its top bit, units without an end.
static void PutName (wchar_t (&field)[FRIEND_NAME_CHARS], uint8_t select) {
    memset(field, 0, sizeof(field));
    if (select & 0x80) {
        for (wchar_t & unit : field)
            unit = (wchar_t)(L'a' + (select & 0x0F));
        return;
    }
    const wchar_t * name = kNames[select % (sizeof(kNames) / sizeof(kNames[0]))];
    for (unsigned i = 0; name[i] && i + 1 < FRIEND_NAME_CHARS; ++i)
        field[i] = name[i];
}

static void PutGuid (u8 (&guid)[16], uint8_t value) {
    memset(guid, 0, sizeof(guid));
    guid[0] = value & 7;
}

// Posts the record, or its first bytes only when cut is non-zero.
template <class T>
static void Post (u32 code, const T & record, uint8_t cut) {
    FuzzEventPost(code, &record, cut ? cut % sizeof(T) : (unsigned)sizeof(T));
}

// What holds after any record: every entry is where the lookups find it and
// counted once in its category.
static void CheckTable () {
    unsigned counted[FRIEND_CATEGORIES] = {};
    u32      index                      = 0;
    while (const FriendRecord * record = FriendEnum(&index)) {
        FUZZ_CHECK(record->friendId && record->friendId + 1 == index);
        FUZZ_CHECK(FriendGet(record->friendId) == record);
        FUZZ_CHECK(record->category < FRIEND_CATEGORIES);
        FUZZ_CHECK(record->status <= FRIEND_STATUS_UNKNOWN);
        FUZZ_CHECK(!record->friendName[FRIEND_NAME_CHARS - 1] && !record->characterName[FRIEND_NAME_CHARS - 1]);
        const FriendRecord * named = FriendFindByName(record->friendName);
        // Another entry may hold the same name; no field holds anything after its end.
        FUZZ_CHECK(named && !memcmp(named->friendName, record->friendName, sizeof(record->friendName)));
        FUZZ_CHECK(FriendFindByCharacterName(record->characterName));
        ++counted[record->category];
    }
    for (unsigned category = 0; category < FRIEND_CATEGORIES; ++category)
        FUZZ_CHECK(FriendGetCategoryCount(category) == counted[category]);
}

// The input: records of FRIEND_FUZZ_RECORD bytes {operation, name a, name b,
// guid, word 1, word 2}: operations 0..3 post notifications 38, 39, 40 and 44
// (word 1 the result code or status, word 2 the category code; name a the
// friend name, name b the character name), 4 posts one cut short (word 1's
// low byte the bytes kept), 5 adds a local entry, 6 removes, renames or
// moves an entry (word 1 chooses, word 2 the category), 7 empties the table.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    FriendInitialize();
    FuzzBlock block(data, (unsigned)size);
    for (unsigned at = 0; at + FRIEND_FUZZ_RECORD <= block.bytes; at += FRIEND_FUZZ_RECORD) {
        const uint8_t * r     = block.data + at;
        const u32       word1 = FuzzReadWord(r + 4);
        const u32       word2 = FuzzReadWord(r + 8);
        switch (r[0] % 8) {
            case 0:
            case 4: {
                GcFriendResult msg = {};
                msg.result         = word1 & 0x100 ? word1 : 0;
                msg.listKind       = word2 % 8;
                PutGuid(msg.friendId, r[3]);
                PutName(msg.friendName, r[1]);
                PutName(msg.charName, r[2]);
                Post(GC_KIND_FRIEND, msg, r[0] % 8 == 4 ? (uint8_t)word1 : 0);
                break;
            }
            case 1: {
                GcFriendUpdateResult msg = {};
                msg.result               = word1 & 0x100 ? word1 : 0;
                PutGuid(msg.friendId, r[3]);
                PutName(msg.name, r[1]);
                Post(GC_KIND_FRIEND_UPDATE, msg, 0);
                break;
            }
            case 2: {
                GcPlayerRecord msg = {};
                PutName(msg.name, r[1]);
                msg.value = word1;
                Post(GC_KIND_PLAYER_40, msg, 0);
                break;
            }
            case 3: {
                GcFriendNotice msg = {};
                msg.value          = word1;
                PutGuid(msg.friendId, r[3]);
                PutName(msg.name, r[1]);
                PutName(msg.secondName, r[2]);
                Post(GC_KIND_FRIEND_NOTICE, msg, 0);
                break;
            }
            case 5: {
                wchar_t friendName[FRIEND_NAME_CHARS];
                wchar_t characterName[FRIEND_NAME_CHARS];
                PutName(friendName, r[1] & 0x7F);
                PutName(characterName, r[2] & 0x7F);
                if (friendName[0])
                    FriendAdd(characterName, friendName, FRIEND_CATEGORY_LOCAL + (word2 & 1));
                break;
            }
            case 6: {
                std::vector<u32> ids;
                u32              index = 0;
                while (const FriendRecord * record = FriendEnum(&index))
                    ids.push_back(record->friendId);
                if (ids.empty())
                    break;
                u32 friendId = ids[r[1] % ids.size()];
                switch (word1 % 3) {
                    case 0: FriendRemove(friendId); break;
                    case 1: FriendRename(friendId, L"Renamed"); break;
                    case 2: FriendChangeCategory(friendId, word2 % 8); break;
                }
                break;
            }
            case 7: FriendReset(); break;
        }
        CheckTable();
    }
    FriendShutdown();
    FUZZ_CHECK(!FuzzEventHandler(EVENT_POST));
    u32 index = 0;
    FUZZ_CHECK(!FriendEnum(&index));
    return 0;
}
