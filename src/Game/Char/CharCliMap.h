// CharCliMap: the character's explored map of the world, its progress and location bits, the controlled character's map position and the archive files the server asks the client to fetch.
#pragma once

#include "Game/Char/CharCli.h"

#include "Base/Rtl/Array.h"

// The explored map comes as cells per row (a multiple of 32) and rows, and
// as a run-length coded stream of an announced size. Larger dimensions or
// data and a width of no whole words are
// refused (Error) and leave the explored map as it was; so is data that no
// announcement is waiting for.
#define CHAR_MAP_DIM_MAX        16384u
#define CHAR_MAP_INIT_BYTES_MAX (1024u * 1024u)
// Message 138 carries at most this many words.
#define CHAR_MAP_INIT_WORDS_MAX 64u
// The progress and location bit sets arrive whole in at most this many words
// (messages 148, 250), and one bit at a time below the same limit (149, 153, 251).
#define CHAR_PROGRESS_WORDS_MAX 32u
#define CHAR_PROGRESS_BITS_MAX  (CHAR_PROGRESS_WORDS_MAX * 32u)
// Archive files the server may have asked for in one game.
#define CHAR_FILES_REQUESTED_MAX 4096u

// The five progress bit sets.
enum {
    CHAR_PROGRESS_P1,
    CHAR_PROGRESS_P2,
    CHAR_PROGRESS_P3,
    CHAR_PROGRESS_P4,
    CHAR_PROGRESS_P5,
    CHAR_PROGRESS_SETS
};

// Bits of message 149's flag word.
enum {
    CHAR_PROGRESS_FLAG_FIRST  = 0x1,    // set (else clear) the bit in the pair's first set
    CHAR_PROGRESS_FLAG_SECOND = 0x2,    // the same in its second set
    CHAR_PROGRESS_FLAG_PAIR2  = 0x4,    // the pair (P3, P4), else (P1, P2)
};

//============================================================================
// Queries of the current context
//============================================================================
// The explored map: cell (cx, cy) is bit cx + cy * width.
const TArray<u32> * CharCliGetMapBitsC ();
// {cells per row, rows}
const u32 *         CharCliGetMapBitsD ();
// P1, P2, P3, P4, P5
const TArray<u32> * CharCliGetMapBitsA1 ();
const TArray<u32> * CharCliGetMapBitsA2 ();
const TArray<u32> * CharCliGetMapInfo ();
const TArray<u32> * CharCliGetMapBitsB2 ();
const TArray<u32> * CharCliGetMapBitsE ();
// (bit of P4 ? 1 : 0) | (bit of P3 ? 2 : 0)
u32                 CharCliMapBitGet (u32 id);
// (bit of P2 ? 1 : 0) | (bit of P1 ? 2 : 0)
u32                 CharCliMapBitGet2 (u32 id);
const TArray<u32> * CharCliGetLocationBits ();
// Copies the map position record into out and returns out.
CharCliPoint *      CharCliGetMapPosition (CharCliPoint * out);

//============================================================================
// Operations of the server's messages
//============================================================================
// 139, 138, 140
void CharCliOnMapInitStart (u32 x, u32 y, u32 bytes);
void CharCliOnMapInitData (u32 count, const u32 * words);
void CharCliOnMapReveal (u32 cx, u32 cy);
// 148: each set's word count and words.
void CharCliOnProgressBits (const u32 counts[CHAR_PROGRESS_SETS], const u32 * const words[CHAR_PROGRESS_SETS]);
// 149, 153
void CharCliOnProgressBit (u32 id, u32 flags);
void CharCliOnUnlockBit (u32 id, u32 value);
// 250, 251
void CharCliOnLocationBits (u32 count, const u32 * words);
void CharCliOnLocationBit (u32 id, u32 a, u32 b);
// 103
void CharCliOnMapPosition (const CharCliPoint & position);
// 106
void CharCliOnFileNeeded (u32 fileId);
