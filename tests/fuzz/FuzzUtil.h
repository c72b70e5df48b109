// FuzzUtil: the input layouts and checks the fuzz targets and their seed writer share.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A round-trip check that failed: abort() so that libFuzzer keeps the input.
#define FUZZ_CHECK(expr) \
    ((expr) ? (void)0 : (fprintf(stderr, "FUZZ CHECK FAILED: %s (%s:%d)\n", #expr, __FILE__, __LINE__), abort()))

// Each part of an input is copied to a heap block of its exact size: a read
// past one part would otherwise land in the next part of libFuzzer's buffer
// and go unseen.
struct FuzzBlock {
    uint8_t * data  = nullptr;
    unsigned  bytes = 0;

    FuzzBlock (const uint8_t * source, unsigned count) : data((uint8_t *)malloc(count ? count : 1)), bytes(count) {
        if (count)
            memcpy(data, source, count);
    }
    explicit FuzzBlock (unsigned count) : data((uint8_t *)calloc(1, count ? count : 1)), bytes(count) {}
    ~FuzzBlock () { free(data); }
    FuzzBlock (const FuzzBlock &) = delete;
    FuzzBlock & operator= (const FuzzBlock &) = delete;
};

// The compressor's input: u16 output size, u16 old-data size (both little-endian),
// the old data, then the compressed stream.
enum { CMP_FUZZ_HEADER = 4 };

// The props bloat's input: u16 byte count of the prop model's collision data
// (little-endian), that data, then the Stripped Props chunk.
enum { PROPS_FUZZ_HEADER = 2 };

// The pool set target's input: records of this many bytes (CharPoolFuzz.cpp
// says what each holds).
enum { CHAR_POOL_FUZZ_RECORD = 12 };

// The explored-map target's operations (CharCliMapFuzz.cpp says what each record holds).
enum { CHAR_MAP_FUZZ_START, CHAR_MAP_FUZZ_DATA, CHAR_MAP_FUZZ_REVEAL, CHAR_MAP_FUZZ_RESET, CHAR_MAP_FUZZ_OPS };
// The attribute target's input: records of this many bytes
// (CharAttribFuzz.cpp says what each holds).
enum { CHAR_ATTRIB_FUZZ_RECORD = 12 };

// The little-endian word at bytes, and the float of its bits, as the
// targets that read records of words take them.
inline uint32_t FuzzReadWord (const uint8_t * bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

inline float FuzzReadFloat (const uint8_t * bytes) {
    uint32_t bits = FuzzReadWord(bytes);
    float    value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Whether a text the client keeps ends within its chars characters.
inline bool FuzzTextEnds (const wchar_t * text, unsigned chars) {
    for (unsigned i = 0; i < chars; ++i) {
        if (!text[i])
            return true;
    }
    return false;
}

// The agent-event target's input: records of this many bytes
// (CharCliEventFuzz.cpp says what each holds).
enum { CHAR_EVENT_FUZZ_RECORD = 12 };
// The score history target's input: records of this many bytes, each
// followed by its values (ChCliScoreFuzz.cpp says what each holds).
enum { CHAR_SCORE_FUZZ_RECORD = 12 };
// The buff and hero target's input: records of this many bytes
// (CharCliHeroFuzz.cpp says what each holds).
enum { CHAR_HERO_FUZZ_RECORD = 12 };
// The friend list's target reads records of this many bytes (FriendFuzz.cpp
// says what each holds).
enum { FRIEND_FUZZ_RECORD = 12 };
// The coded-text target's input: records {operation, unit count n, n
// little-endian UTF-16 units} (CharCliTextFuzz.cpp says what each does).
enum { CHAR_TEXT_FUZZ_HEADER = 2 };
// ItemInventoryFuzz reads its input as records of this many bytes.
enum { ITEM_INVENTORY_FUZZ_RECORD = 8 };

// Inputs of several files: each file is a u32 byte count (little-endian) and
// its bytes; a count past the input's end takes what is left. False when
// the input holds no further count.
inline bool FuzzNextPart (const uint8_t ** at, const uint8_t * end, const uint8_t ** part, unsigned * bytes) {
    if (end - *at < 4)
        return false;
    uint32_t count = (uint32_t)(*at)[0] | ((uint32_t)(*at)[1] << 8) | ((uint32_t)(*at)[2] << 16) |
                     ((uint32_t)(*at)[3] << 24);
    *at += 4;
    if (count > (uint32_t)(end - *at))
        count = (uint32_t)(end - *at);
    *part  = *at;
    *bytes = count;
    *at += count;
    return true;
}

// The inputs of the animation file and model loader targets: parts as
// FuzzNextPart reads them, the model file first, then up to this many
// animation files. The model is the disk file MODEL_FUZZ_MODEL; the
// animation files lie beside it as anim1.mdl, anim2.mdl and so on.
enum { MODEL_FUZZ_ANIM_FILES = 4 };
#define MODEL_FUZZ_MODEL L"C:\\fuzz\\model.mdl"
inline const wchar_t * ModelFuzzAnimPath (unsigned i) {
    static const wchar_t * const s_paths[MODEL_FUZZ_ANIM_FILES] = { L"C:\\fuzz\\anim1.mdl", L"C:\\fuzz\\anim2.mdl",
                                                                     L"C:\\fuzz\\anim3.mdl", L"C:\\fuzz\\anim4.mdl" };
    return s_paths[i];
}

// The map download driver's input: a byte of switches (MAP_BLOAT_FUZZ_*),
// then the downloaded file. The map is the archive file MAP_BLOAT_FUZZ_ID.
enum {
    MAP_BLOAT_FUZZ_TEXTURE     = 1,   // a terrain texture, not a map
    MAP_BLOAT_FUZZ_NO_OUTPUT   = 2,   // as the download asks: no copy of the result
    MAP_BLOAT_FUZZ_OWN_TRACKER = 4,   // the caller's progress tracker
    MAP_BLOAT_FUZZ_ID          = 0x12345,
};

// The chat filter's input: the level byte, a flags byte (bit 0: the server's
// list processed), the u16 byte counts of the player's word file and of the
// message-of-the-day file (little-endian), those two files, then the line's
// UTF-16 units (ChatFilterFuzz.cpp).
enum { CHAT_FILTER_FUZZ_HEADER = 6 };

// The chat log's notification input: the kind byte (45 + byte % 6), then the
// posted record's bytes (ChatNoticeFuzz.cpp).
enum { CHAT_NOTICE_FUZZ_HEADER = 1, CHAT_NOTICE_FUZZ_FIRST_KIND = 45, CHAT_NOTICE_FUZZ_KINDS = 6 };
