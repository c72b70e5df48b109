// ChCliScore: the score module: the score history of the current game in time slices.
#include "Game/Char/Cli/ChCliScore.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliList.h"

#include <new>
#include <string.h>

// A new series grows by this many slices at a time.
#define SCORE_ENTRY_CHUNK 21

struct CharScoreTriple {
    u32 value[CHAR_SCORE_COLUMNS];
};
static_assert(sizeof(CharScoreTriple) == 12, "a time slice is three words");

struct CharScoreModule {
    // By score index; an index no mask has named stays empty, and a series
    // may be shorter than the slice count when later slices skipped it.
    TArray<TArray<CharScoreTriple>> entries;
    u32                             m_timeSliceCount;
};

//============================================================================
// The table
//============================================================================
CharScoreModule * ScoreCreate () {
    return new (MEM_ALLOCZ(sizeof(CharScoreModule))) CharScoreModule;
}

void ScoreDestroy (CharScoreModule * module) {
    if (!module)
        return;
    module->~CharScoreModule();
    MemFree(module);
}

// The series of the score index, the table grown to hold it.
static TArray<CharScoreTriple> * EntryGrow (CharScoreModule * module, unsigned index) {
    unsigned oldCount = module->entries.Count();
    if (index >= oldCount) {
        module->entries.GrowZeroed(index + 1);
        for (unsigned added = oldCount; added <= index; ++added)
            module->entries[added].SetChunk(SCORE_ENTRY_CHUNK);
    }
    return &module->entries[index];
}

static unsigned MaskIndexes (u32 scoreMask) {
    return (unsigned)__builtin_popcount(scoreMask);
}

// Lowest set bit first; the bit is cleared.
static unsigned MaskNext (u32 * scoreMask) {
    unsigned index = (unsigned)__builtin_ctz(*scoreMask);
    *scoreMask &= *scoreMask - 1;
    return index;
}

//============================================================================
// The server's updates
//============================================================================
bool ScoreSetHistory (CharScoreModule * module, u32 sliceCount, u32 scoreMask, u32 valueCount, const u32 * values) {
    static const char kOp[] = "ScoreSetHistory";
    ASSERT(module && (values || !valueCount));
    // Checked before anything is stored: a list that does not fit the mask
    // and slice count is dropped whole and the old history stays.
    if (sliceCount > CHAR_SCORE_SLICES_MAX) {
        LogPrint(LOG_ERROR, "%s (slices %u, mask 0x%08x): more than %u slices, the history is dropped", kOp, sliceCount,
                 scoreMask, CHAR_SCORE_SLICES_MAX);
        return false;
    }
    u64 expected = (u64)MaskIndexes(scoreMask) * sliceCount * CHAR_SCORE_COLUMNS;
    if (expected != valueCount) {
        LogPrint(LOG_ERROR, "%s (slices %u, mask 0x%08x): %u values where %llu fit, the history is dropped", kOp,
                 sliceCount, scoreMask, valueCount, (unsigned long long)expected);
        return false;
    }

    module->entries.Free();
    const u32 * read = values;
    for (u32 mask = scoreMask; mask; ) {
        TArray<CharScoreTriple> * entry = EntryGrow(module, MaskNext(&mask));
        if (!sliceCount)
            continue;
        entry->SetCount(sliceCount);
        memcpy(entry->Data(), read, (size_t)sliceCount * sizeof(CharScoreTriple));
        read += sliceCount * CHAR_SCORE_COLUMNS;
    }
    module->m_timeSliceCount = sliceCount;
    return true;
}

bool ScoreAddSlice (CharScoreModule * module, u32 timeSlice, u32 scoreMask, u32 valueCount, const u32 * values) {
    static const char kOp[] = "ScoreAddSlice";
    ASSERT(module && (values || !valueCount));
    // Checked before anything is stored, so that a slice out of order or of
    // the wrong length leaves the table as it was.
    if (MaskIndexes(scoreMask) * CHAR_SCORE_COLUMNS != valueCount) {
        LogPrint(LOG_ERROR, "%s (slice %u, mask 0x%08x): %u values where %u fit, the slice is dropped", kOp, timeSlice,
                 scoreMask, valueCount, MaskIndexes(scoreMask) * CHAR_SCORE_COLUMNS);
        return false;
    }
    if (timeSlice != module->m_timeSliceCount) {
        LogPrint(LOG_ERROR, "%s (slice %u, mask 0x%08x): slice %u is next, the slice is dropped", kOp, timeSlice,
                 scoreMask, module->m_timeSliceCount);
        return false;
    }
    if (timeSlice >= CHAR_SCORE_SLICES_MAX) {
        LogPrint(LOG_ERROR, "%s (slice %u, mask 0x%08x): the table holds %u slices, the slice is dropped", kOp,
                 timeSlice, scoreMask, CHAR_SCORE_SLICES_MAX);
        return false;
    }

    const u32 * read = values;
    for (u32 mask = scoreMask; mask; ) {
        TArray<CharScoreTriple> * entry = EntryGrow(module, MaskNext(&mask));
        // A series that missed earlier slices reads 0 there.
        entry->GrowZeroed(timeSlice + 1);
        memcpy(&(*entry)[timeSlice], read, sizeof(CharScoreTriple));
        read += CHAR_SCORE_COLUMNS;
    }
    ++module->m_timeSliceCount;
    return true;
}

u32 ScoreGetTimeSliceCount (const CharScoreModule * module) {
    ASSERT(module);
    return module->m_timeSliceCount;
}

//============================================================================
// Readings
//============================================================================
u32 ScoreEnum (const CharScoreModule * module, u32 * cursor) {
    ASSERT(module && cursor);
    const unsigned count = module->entries.Count();
    for (unsigned index = *cursor; index < count; ++index) {
        if (module->entries[index].Count()) {
            *cursor = index + 1;
            return index;
        }
    }
    *cursor = count;
    return 0;
}

void ScoreGetHistory (const CharScoreModule * module, u32 scoreIndex, unsigned column, TArray<u32> * out) {
    ASSERT(module && out);
    ASSERT_TEXT(scoreIndex < module->entries.Count(), "index < m_count");
    ASSERT(column < CHAR_SCORE_COLUMNS);
    const TArray<CharScoreTriple> & entry = module->entries[scoreIndex];
    u32 *                           write = out->GrowBy(entry.Count());
    for (const CharScoreTriple & triple : entry)
        *write++ = triple.value[column];
}

//============================================================================
// The context's score module
//============================================================================
void CharCliScoreInit (CharCliContext * context) {
    context->score = ScoreCreate();
}

void CharCliScoreFree (CharCliContext * context) {
    ScoreDestroy(context->score);
    context->score = nullptr;
}

u32 CharCliScoreEnum (u32 * cursor) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    return ScoreEnum(context->score, cursor);
}

void CharCliScoreGetHistory (u32 scoreIndex, unsigned column, TArray<u32> * out) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    ScoreGetHistory(context->score, scoreIndex, column, out);
}
