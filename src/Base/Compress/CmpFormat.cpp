// CmpFormat: the stream's fixed length-entry code, built and checked at compile time.
#include "Base/Compress/CmpFormat.h"

namespace {

// The entry values that have codes shorter than 16 bits, by length; every
// other value has 16 bits. Typical tables are runs of a few lengths and of
// unused symbols, so those get the short codes.
struct ShortEntries {
    u8       bits;
    u8       count;
    u8       values[16];
};
constexpr ShortEntries s_shortEntries[] = {
    { 3,  3,  { 8, 9, 10 } },
    { 4,  4,  { 0, 7, 11, 12 } },
    { 5,  4,  { 6, 41, 42, 224 } },
    { 6,  8,  { 4, 5, 32, 40, 43, 44, 64, 74 } },
    { 7,  7,  { 3, 13, 37, 38, 39, 72, 73 } },
    { 8,  6,  { 36, 71, 75, 76, 105, 106 } },
    { 9,  10, { 35, 70, 96, 99, 103, 104, 136, 137, 160, 232 } },
    { 10, 16, { 1, 2, 45, 67, 68, 69, 101, 102, 128, 135, 138, 168, 169, 192, 201, 233 } },
    { 11, 13, { 14, 77, 100, 107, 108, 132, 133, 139, 164, 165, 170, 200, 229 } },
    { 12, 7,  { 131, 134, 166, 167, 199, 202, 231 } },
    { 13, 6,  { 34, 46, 140, 196, 228, 230 } },
    { 14, 4,  { 78, 109, 198, 236 } },
    { 15, 8,  { 15, 16, 17, 141, 171, 172, 204, 234 } },
};

constexpr CmpEntryCode BuildEntryCode () {
    CmpEntryCode entry = {};
    for (unsigned v = 0; v < CMP_ENTRY_SYMBOLS; ++v)
        entry.bits[v] = 16;
    for (const ShortEntries & group : s_shortEntries)
        for (unsigned i = 0; i < group.count; ++i)
            entry.bits[group.values[i]] = group.bits;
    CmpAssignCodes(entry.bits, CMP_ENTRY_SYMBOLS, entry.code);
    return entry;
}

// The code must be complete, or some bit patterns would decode to nothing.
constexpr bool EntryCodeIsComplete () {
    CmpEntryCode entry = BuildEntryCode();
    u32 sum = 0;
    for (unsigned v = 0; v < CMP_ENTRY_SYMBOLS; ++v)
        sum += 1u << (16 - entry.bits[v]);
    return sum == 0x10000;
}
static_assert(EntryCodeIsComplete(), "the length-entry code must be complete");
static_assert(BuildEntryCode().code[8] == 7 && BuildEntryCode().code[9] == 6 && BuildEntryCode().code[10] == 5,
              "entry values 8, 9, 10 are the codes 111, 110, 101");

} // namespace

constinit const CmpEntryCode g_cmpEntryCode = BuildEntryCode();
