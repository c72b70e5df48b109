// CharCliMap: the explored map, the progress and location bits, the map position and the files the server asks for.
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliQuest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Game/Download/Download.h"

#include <new>
#include <string.h>

// Broadcasts of this area.
#define UI_MSG_MAP_EXPLORED    0x10000090u  // none
#define UI_MSG_MAP_POSITION    0x100000A1u  // CharCliPoint {x, y, plane, 0}
#define UI_MSG_UNLOCK_BIT      0x100000C2u  // {id, value}
#define UI_MSG_PROGRESS_BITS   0x100000C7u  // none
#define UI_MSG_LOCATION_REACHED 0x10000159u // CharCliRewardNotice

// The explored map's stream codes 16 rows per band.
#define MAP_BAND_ROWS 16u

struct CharCliMapState {
    // The explored map's stream while it arrives: its dimensions, the bytes
    // announced (the buffer's count) and those received so far.
    TArray<u8>  accumMapInitData;
    u32         accumMapInitDims[2];
    u32         accumMapInitOffset;
    // The explored map: kept across games.
    TArray<u32> mapBits;
    u32         mapDims[2];
    TBitArray   progress[CHAR_PROGRESS_SETS];
    TBitArray   locationBits;
    // The archive files asked for in this game, sorted.
    TArray<u32> requestedFiles;
};

void CharCliMapInit (CharCliContext * context) {
    CharCliAreaNew(context->map);
}

void CharCliMapFree (CharCliContext * context) {
    CharCliAreaDelete(context->map);
}

static void MapInitDrop (CharCliMapState * map) {
    map->accumMapInitData.Free();
    map->accumMapInitDims[0] = 0;
    map->accumMapInitDims[1] = 0;
    map->accumMapInitOffset  = 0;
}

void CharCliMapReset (CharCliContext * context) {
    // The explored map and the bit sets belong to the character: they stay.
    MapInitDrop(context->map);
    context->map->requestedFiles.Free();
}

static CharCliMapState * MapFor (const char * op) {
    CharCliContext * context = CharCliContextFor(op);
    return context ? context->map : nullptr;
}

//============================================================================
// Queries
//============================================================================
static CharCliMapState * Map () {
    return CharCliGetContext()->map;
}

const TArray<u32> * CharCliGetMapBitsC () {
    return &Map()->mapBits;
}

const u32 * CharCliGetMapBitsD () {
    return Map()->mapDims;
}

const TArray<u32> * CharCliGetMapBitsA1 () {
    return &Map()->progress[CHAR_PROGRESS_P1];
}

const TArray<u32> * CharCliGetMapBitsA2 () {
    return &Map()->progress[CHAR_PROGRESS_P2];
}

const TArray<u32> * CharCliGetMapInfo () {
    return &Map()->progress[CHAR_PROGRESS_P3];
}

const TArray<u32> * CharCliGetMapBitsB2 () {
    return &Map()->progress[CHAR_PROGRESS_P4];
}

const TArray<u32> * CharCliGetMapBitsE () {
    return &Map()->progress[CHAR_PROGRESS_P5];
}

// (bit of the first ? 1 : 0) | (bit of the second ? 2 : 0)
static u32 PairBits (unsigned first, unsigned second, u32 id) {
    const CharCliMapState * map = Map();
    return (map->progress[first].Test(id) ? 1u : 0u) | (map->progress[second].Test(id) ? 2u : 0u);
}

u32 CharCliMapBitGet (u32 id) {
    return PairBits(CHAR_PROGRESS_P4, CHAR_PROGRESS_P3, id);
}

u32 CharCliMapBitGet2 (u32 id) {
    return PairBits(CHAR_PROGRESS_P2, CHAR_PROGRESS_P1, id);
}

const TArray<u32> * CharCliGetLocationBits () {
    return &Map()->locationBits;
}

CharCliPoint * CharCliGetMapPosition (CharCliPoint * out) {
    *out = CharCliGetContext()->mapPosition;
    return out;
}

//============================================================================
// The explored map
//============================================================================
// Sets `count` bits from bit `first` on.
static inline void BitsSetRange (u32 * words, unsigned first, unsigned count) {
    if (!count)
        return;
    unsigned last  = first + count;     // one past
    unsigned word  = first >> 5;
    unsigned lastW = (last - 1) >> 5;
    u32      head  = ~0u << (first & 31);
    u32      tail  = ~0u >> (31 - ((last - 1) & 31));
    if (word == lastW) {
        words[word] |= head & tail;
        return;
    }
    words[word] |= head;
    for (++word; word < lastW; ++word)
        words[word] = ~0u;
    words[lastW] |= tail;
}

// A run length: the sum of the bytes up to the first below 255. At most
// 65,535 bytes of 255 make it: the sum stays far below 2^32.
static inline u32 MapReadRun (const u8 ** at, const u8 * end) {
    const u8 * pos = *at;
    u32        run = 0;
    while (pos < end) {
        u8 byte = *pos++;
        run += byte;
        if (byte != 255)
            break;
    }
    *at = pos;
    return run;
}

// One band's runs into its bandBits bits, which start zero. The runs
// alternate 0-bits and 1-bits, 0-bits first; every run after the first is one
// longer than its length, and bits beyond the band are dropped. A word holds
// only once its 32 bits are complete: a stream that ends inside a word leaves
// that word 0.
static void MapDecodeBand (const u8 * data, unsigned bytes, u32 * out, unsigned bandBits) {
    const u8 * at    = data;
    const u8 * end   = data + bytes;
    unsigned   bit   = 0;
    u32        extra = 0;
    // A pair of runs a turn: 0-bits, then 1-bits.
    while (at < end) {
        u32 run = MapReadRun(&at, end) + extra;
        extra   = 1;
        if (run >= bandBits - bit) {
            bit = bandBits;
            break;
        }
        bit += run;
        if (at == end)
            break;
        run = MapReadRun(&at, end) + 1;
        if (run >= bandBits - bit) {
            BitsSetRange(out, bit, bandBits - bit);
            bit = bandBits;
            break;
        }
        BitsSetRange(out, bit, run);
        bit += run;
    }
    if (bit & 31)
        out[bit >> 5] = 0;
}

static void CharCliMapInitDecode (CharCliMapState * map) {
    // Message 139 refused every other width.
    ASSERT_TEXT(!(map->accumMapInitDims[0] % (8 * sizeof(unsigned))),
                "!(context->accumMapInitDims.x % (8 * sizeof(unsigned)))");
    u32 width       = map->accumMapInitDims[0];
    u32 height      = map->accumMapInitDims[1];
    map->mapDims[0] = width;
    map->mapDims[1] = height;
    // At most 16,384 / 32 x 16,384 words: no overflow.
    unsigned words = width / 32 * height;
    map->mapBits.SetCountExact(words);
    if (!words)
        return;
    memset(map->mapBits.Data(), 0, (size_t)words * sizeof(u32));

    const u8 * data      = map->accumMapInitData.Data();
    unsigned   bytes     = map->accumMapInitData.Count();
    unsigned   bandWords = width / 32 * MAP_BAND_ROWS;
    unsigned   pos       = 0;
    for (unsigned band = 0; band < height / MAP_BAND_ROWS && pos + 2 <= bytes; ++band) {
        unsigned length = data[pos] | (unsigned)data[pos + 1] << 8;
        pos += 2;
        // A band cut by the end of the data decodes what there is.
        unsigned end = length < bytes - pos ? pos + length : bytes;
        MapDecodeBand(data + pos, end - pos, map->mapBits.Data() + band * bandWords, bandWords * 32);
        pos = end;
    }
}

void CharCliOnMapInitStart (u32 x, u32 y, u32 bytes) {
    static const char kOp[] = "CharCliOnMapInitStart";
    CharCliMapState * map   = MapFor(kOp);
    if (!map)
        return;
    if (x > CHAR_MAP_DIM_MAX || y > CHAR_MAP_DIM_MAX || x % 32 || bytes > CHAR_MAP_INIT_BYTES_MAX) {
        LogPrint(LOG_ERROR,
                 "%s (%u x %u, %u bytes): not a map of whole words within %u x %u and %u bytes, the message is dropped",
                 kOp, x, y, bytes, CHAR_MAP_DIM_MAX, CHAR_MAP_DIM_MAX, CHAR_MAP_INIT_BYTES_MAX);
        // What a refused stream would send next belongs to no map.
        MapInitDrop(map);
        return;
    }
    MapInitDrop(map);
    map->accumMapInitDims[0] = x;
    map->accumMapInitDims[1] = y;
    if (!bytes) {
        CharCliMapInitDecode(map);
        return;
    }
    map->accumMapInitData.SetCountExact(bytes);
}

void CharCliOnMapInitData (u32 count, const u32 * words) {
    static const char kOp[] = "CharCliOnMapInitData";
    CharCliMapState * map   = MapFor(kOp);
    if (!map)
        return;
    if (count > CHAR_MAP_INIT_WORDS_MAX) {
        LogPrint(LOG_ERROR, "%s (%u words): beyond the %u words of the message, the message is dropped", kOp, count,
                 CHAR_MAP_INIT_WORDS_MAX);
        return;
    }
    u32 total = map->accumMapInitData.Count();
    if (map->accumMapInitOffset >= total) {
        LogPrint(LOG_ERROR, "%s (%u words): no explored map is being sent, the message is dropped", kOp, count);
        return;
    }
    // Data beyond the announced size is not kept.
    u32 missing = total - map->accumMapInitOffset;
    u32 copy    = count * 4 < missing ? count * 4 : missing;
    if (copy)
        memcpy(map->accumMapInitData.Data() + map->accumMapInitOffset, words, copy);
    map->accumMapInitOffset += copy;
    if (map->accumMapInitOffset < total)
        return;
    CharCliMapInitDecode(map);
    MapInitDrop(map);
}

// Marks `markSpanCount` cells of row y explored from cell x on.
static void CharCliMapMarkSpan (CharCliMapState * map, u32 x, u32 y, u32 markSpanCount) {
    ASSERT_TEXT(x + markSpanCount <= map->mapDims[0], "x + markSpanCount <= context->mapDims.x");
    ASSERT_TEXT(y < map->mapDims[1], "y < context->mapDims.y");
    ASSERT_TEXT(markSpanCount, "markSpanCount");
    BitsSetRange(map->mapBits.Data(), x + y * map->mapDims[0], markSpanCount);
}

void CharCliOnMapReveal (u32 cx, u32 cy) {
    static const char kOp[] = "CharCliOnMapReveal";
    CharCliMapState * map   = MapFor(kOp);
    if (!map || !map->mapBits.Count())
        return;
    u32 width  = map->mapDims[0];
    u32 height = map->mapDims[1];
    if (cx >= width || cy >= height) {
        LogPrint(LOG_ERROR, "%s (%u, %u): outside the %u x %u map, the message is dropped", kOp, cx, cy, width, height);
        return;
    }
    // The cell's neighbourhood, clipped to the map.
    u32 x0   = cx - (cx ? 1 : 0);
    u32 span = (cx + 2 < width ? cx + 2 : width) - x0;
    u32 y0   = cy - (cy ? 1 : 0);
    u32 y1   = cy + 1 < height ? cy + 1 : height - 1;
    for (u32 row = y0; row <= y1; ++row)
        CharCliMapMarkSpan(map, x0, row, span);
    CharCliBroadcast(UI_MSG_MAP_EXPLORED, nullptr);
}

//============================================================================
// Progress and location bits
//============================================================================
static bool BitIdFits (const char * op, u32 id) {
    if (id < CHAR_PROGRESS_BITS_MAX)
        return true;
    LogPrint(LOG_ERROR, "%s (bit %u): beyond the %u bits of the set, the message is dropped", op, id,
             CHAR_PROGRESS_BITS_MAX);
    return false;
}

static bool WordCountFits (const char * op, u32 count) {
    if (count <= CHAR_PROGRESS_WORDS_MAX)
        return true;
    LogPrint(LOG_ERROR, "%s (%u words): beyond the %u words of the set, the message is dropped", op, count,
             CHAR_PROGRESS_WORDS_MAX);
    return false;
}

static void BitsReplace (TBitArray * bits, u32 count, const u32 * words) {
    bits->Clear();
    if (count)
        bits->Append(words, count);
}

void CharCliOnProgressBits (const u32 counts[CHAR_PROGRESS_SETS], const u32 * const words[CHAR_PROGRESS_SETS]) {
    static const char kOp[] = "CharCliOnProgressBits";
    CharCliMapState * map   = MapFor(kOp);
    if (!map)
        return;
    // All five or none.
    for (unsigned set = 0; set < CHAR_PROGRESS_SETS; ++set) {
        if (!WordCountFits(kOp, counts[set]))
            return;
    }
    for (unsigned set = 0; set < CHAR_PROGRESS_SETS; ++set)
        BitsReplace(&map->progress[set], counts[set], words[set]);
    CharCliBroadcast(UI_MSG_PROGRESS_BITS, nullptr);
}

static void BitPut (TBitArray * bits, u32 id, bool on) {
    if (on)
        bits->SetBit(id);
    else
        bits->ClearBit(id);
}

void CharCliOnProgressBit (u32 id, u32 flags) {
    static const char kOp[] = "CharCliOnProgressBit";
    CharCliMapState * map   = MapFor(kOp);
    if (!map || !BitIdFits(kOp, id))
        return;
    unsigned first = (flags & CHAR_PROGRESS_FLAG_PAIR2) ? CHAR_PROGRESS_P3 : CHAR_PROGRESS_P1;
    BitPut(&map->progress[first], id, (flags & CHAR_PROGRESS_FLAG_FIRST) != 0);
    BitPut(&map->progress[first + 1], id, (flags & CHAR_PROGRESS_FLAG_SECOND) != 0);
    CharCliBroadcast(UI_MSG_PROGRESS_BITS, nullptr);
}

void CharCliOnUnlockBit (u32 id, u32 value) {
    static const char kOp[] = "CharCliOnUnlockBit";
    CharCliMapState * map   = MapFor(kOp);
    if (!map || !BitIdFits(kOp, id))
        return;
    map->progress[CHAR_PROGRESS_P5].SetBit(id);
    u32 record[2] = { id, value };
    CharCliBroadcast(UI_MSG_UNLOCK_BIT, record);
}

void CharCliOnLocationBits (u32 count, const u32 * words) {
    static const char kOp[] = "CharCliOnLocationBits";
    CharCliMapState * map   = MapFor(kOp);
    if (!map || !WordCountFits(kOp, count))
        return;
    BitsReplace(&map->locationBits, count, words);
}

void CharCliOnLocationBit (u32 id, u32 a, u32 b) {
    static const char kOp[] = "CharCliOnLocationBit";
    CharCliMapState * map   = MapFor(kOp);
    if (!map || !BitIdFits(kOp, id))
        return;
    map->locationBits.SetBit(id);
    CharCliRewardNotice notice = {};
    notice.count               = 1;
    notice.entry               = CharCliRewardEntry{ CHAR_REWARD_ENTRY_KIND, { a, 0, b } };
    notice.entries             = &notice.entry;
    CharCliBroadcast(UI_MSG_LOCATION_REACHED, &notice);
}

//============================================================================
// The map position and the requested files
//============================================================================
void CharCliOnMapPosition (const CharCliPoint & position) {
    CharCliContext * context = CharCliContextFor("CharCliOnMapPosition");
    if (!context)
        return;
    // The record's fourth word is always 0, whatever the message carried.
    context->mapPosition = CharCliPoint{ position.x, position.y, position.plane, 0 };
    CharCliPoint copy    = context->mapPosition;
    CharCliBroadcast(UI_MSG_MAP_POSITION, &copy);
}

void CharCliOnFileNeeded (u32 fileId) {
    static const char kOp[] = "CharCliOnFileNeeded";
    CharCliMapState * map   = MapFor(kOp);
    if (!map)
        return;
    // A server's message can arrive while the download engine is stopped
    // (before it starts, after it ends): nothing can be asked then, and the
    // file is left off the list so that a later message asks again.
    if (!DownloadIsEnabled()) {
        LogPrint(LOG_ERROR, "%s (file %u): downloads are not running, the message is dropped", kOp, fileId);
        return;
    }
    unsigned index = 0;
    if (map->requestedFiles.FindSorted(fileId, &index))
        return;
    if (map->requestedFiles.Count() >= CHAR_FILES_REQUESTED_MAX) {
        LogPrint(LOG_ERROR, "%s (file %u): the %u files one game may ask for are all asked, the message is dropped",
                 kOp, fileId, CHAR_FILES_REQUESTED_MAX);
        return;
    }
    map->requestedFiles.Insert(index, fileId);
    DownloadRequest(1, &fileId, DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_NO_DEPENDS);
}
