// CompositeInt: the composite module's own: the data file's records, its parser and the loaded catalogue.
#pragma once

#include "Game/Composite/Composite.h"

// Item flag: the colour word is a dye word.
#define COMPOSITE_ITEM_FLAG_DYE 0x20000000u

//============================================================================
// Entry words
//============================================================================
#define COMPOSITE_ENTRY_KIND_SHIFT       22
#define COMPOSITE_ENTRY_PROFESSION_SHIFT 18
#define COMPOSITE_ENTRY_PROFESSION_MASK  0xFu
#define COMPOSITE_ENTRY_DEV              0x00020000u    // never composed, never fetched
#define COMPOSITE_ENTRY_OVERLAY          0x00004000u
#define COMPOSITE_ENTRY_TINT_SKIN        0x00000800u
#define COMPOSITE_ENTRY_FILE_MASK        0x000007FFu

// No file of the archive has this bit.
#define COMPOSITE_FILE_ID_RESERVED_BIT 0x80000000u

// The largest data file read: the catalogue is a few hundred KiB; this bounds
// what a damaged archive entry can make the tables grow to.
#define COMPOSITE_DATA_MAX_BYTES (16u * 1024 * 1024)

struct CompositeEntry {
    u32 word;
    u32 file[COMPOSITE_FILE_SLOTS];    // 0: slot unused
};
static_assert(sizeof(CompositeEntry) == 48, "an entry is its word and eleven files");

// A race's choice lists, by [profession][list type], into the pool of ids.
// Starts are 32-bit: the pool of a whole file can pass 65,535 ids.
struct CompositeRaceTable {
    u16 count[COMPOSITE_PROFESSIONS][COMPOSITE_LIST_TYPES];
    u32 start[COMPOSITE_PROFESSIONS][COMPOSITE_LIST_TYPES];
};
static_assert(sizeof(CompositeRaceTable) == 1320, "220 counts and 220 starts");

inline u32 CompositeEntryKind (u32 word) {
    return word >> COMPOSITE_ENTRY_KIND_SHIFT;
}
inline u32 CompositeEntryProfession (u32 word) {
    return (word >> COMPOSITE_ENTRY_PROFESSION_SHIFT) & COMPOSITE_ENTRY_PROFESSION_MASK;
}

//============================================================================
// The loaded catalogue
//============================================================================
// Replaces the catalogue with the bytes' (empty when they are refused, with
// an Error line naming the operation). False when they are corrupt.
bool CompositeDataLoad (const void * data, unsigned bytes, const char * operation);
void CompositeDataFree ();
// The entry of a composite id from 1 to the entry count - 1, else null.
const CompositeEntry * CompositeDataGetEntry (u32 compositeId);
u32 CompositeDataGetEntryCount ();
u32 CompositeDataGetTableCount ();
