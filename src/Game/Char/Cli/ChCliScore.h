// ChCliScore: the score module's record and the updates the server's score value lists make to it.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// A time slice of one score series: three values whose meaning the score
// chart chooses.
#define CHAR_SCORE_COLUMNS 3
// Score indexes are the bits of a 32-bit mask.
#define CHAR_SCORE_INDEXES 32
// Time slices the table holds at most: a history or slice beyond it is
// refused, so that a server's slice number cannot size the table (32 series
// of this many slices are 6 MiB).
#define CHAR_SCORE_SLICES_MAX 16384

struct CharScoreModule;

// A fresh, empty table; freed with ScoreDestroy.
CharScoreModule * ScoreCreate ();
void              ScoreDestroy (CharScoreModule * module);

// The server's updates (messages 193 and 194). values holds valueCount
// words: for the history popcount(scoreMask) x sliceCount triples grouped by
// score index, lowest first, and within an index by time slice; for a slice
// popcount(scoreMask) triples. A list of another length, a slice other than
// the next one or a slice count beyond CHAR_SCORE_SLICES_MAX is logged at
// Error and refused (false) before the table changes.
bool ScoreSetHistory (CharScoreModule * module, u32 sliceCount, u32 scoreMask, u32 valueCount, const u32 * values);
bool ScoreAddSlice (CharScoreModule * module, u32 timeSlice, u32 scoreMask, u32 valueCount, const u32 * values);
// The number of time slices received so far.
u32  ScoreGetTimeSliceCount (const CharScoreModule * module);

// The readings of CharCliScoreEnum and CharCliScoreGetHistory on a given table.
u32  ScoreEnum (const CharScoreModule * module, u32 * cursor);
void ScoreGetHistory (const CharScoreModule * module, u32 scoreIndex, unsigned column, TArray<u32> * out);
