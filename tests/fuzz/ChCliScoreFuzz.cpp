// ChCliScoreFuzz: the score history's whole histories and single time slices over value lists of any length, masks and slice numbers, checked against a plain model of the table after each.
#include "FuzzUtil.h"

#include "Game/Char/Cli/ChCliScore.h"

#include <vector>

namespace {

// The table as the chart must read it: three values a slice, by score index.
struct ScoreModel {
    std::vector<std::vector<uint32_t>> series;
    uint32_t                           slices = 0;
};

void ModelHistory (ScoreModel * model, uint32_t sliceCount, uint32_t mask, const uint32_t * values) {
    model->series.clear();
    for (unsigned index = 0; index < CHAR_SCORE_INDEXES; ++index) {
        if (!(mask >> index & 1))
            continue;
        if (model->series.size() <= index)
            model->series.resize(index + 1);
        model->series[index].assign(values, values + (size_t)sliceCount * CHAR_SCORE_COLUMNS);
        values += (size_t)sliceCount * CHAR_SCORE_COLUMNS;
    }
    model->slices = sliceCount;
}

void ModelSlice (ScoreModel * model, uint32_t timeSlice, uint32_t mask, const uint32_t * values) {
    for (unsigned index = 0; index < CHAR_SCORE_INDEXES; ++index) {
        if (!(mask >> index & 1))
            continue;
        if (model->series.size() <= index)
            model->series.resize(index + 1);
        std::vector<uint32_t> & series = model->series[index];
        if (series.size() < ((size_t)timeSlice + 1) * CHAR_SCORE_COLUMNS)
            series.resize(((size_t)timeSlice + 1) * CHAR_SCORE_COLUMNS, 0);
        for (unsigned column = 0; column < CHAR_SCORE_COLUMNS; ++column)
            series[(size_t)timeSlice * CHAR_SCORE_COLUMNS + column] = *values++;
    }
    ++model->slices;
}

// The table read through the chart's readings must be the model: each
// enumeration finds the next series that holds a slice, ends with the cursor
// at the entry count, and each column appends its values to what the array
// holds.
void CheckTable (const CharScoreModule * module, const ScoreModel & model) {
    FUZZ_CHECK(ScoreGetTimeSliceCount(module) == model.slices);
    const uint32_t count = (uint32_t)model.series.size();
    for (uint32_t start = 0; start <= count; ++start) {
        uint32_t expected = start;
        while (expected < count && model.series[expected].empty())
            ++expected;
        uint32_t cursor = start;
        uint32_t index  = ScoreEnum(module, &cursor);
        if (expected < count) {
            FUZZ_CHECK(index == expected && cursor == expected + 1);
        }
        else {
            FUZZ_CHECK(index == 0 && cursor == count);
        }
    }
    for (uint32_t index = 0; index < count; ++index) {
        const std::vector<uint32_t> & series = model.series[index];
        for (unsigned column = 0; column < CHAR_SCORE_COLUMNS; ++column) {
            TArray<u32> out;
            out.Add(0xC0FFEE);
            ScoreGetHistory(module, index, column, &out);
            FUZZ_CHECK(out.Count() == 1 + series.size() / CHAR_SCORE_COLUMNS && out[0] == 0xC0FFEE);
            for (unsigned slice = 0; slice + 1 < out.Count(); ++slice)
                FUZZ_CHECK(out[slice + 1] == series[(size_t)slice * CHAR_SCORE_COLUMNS + column]);
        }
    }
}

} // namespace

// The input: records of CHAR_SCORE_FUZZ_RECORD bytes {operation, count low,
// count high, flags, word slice, word mask}, each followed by its values.
// Operation 0 is a history of that many slices, 1 a slice of that number.
// The list holds the count's values, or with flag 1 as many as fit the mask
// and slices (unless that is above 65,536); flag 2 makes a slice the next
// one and a history's slice count its low six bits. Values are the input's
// next words, zero past its end; each list is a heap block of its exact
// length, so that a read past it is seen.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    CharScoreModule * module = ScoreCreate();
    ScoreModel        model;
    const uint8_t *   at  = data;
    const uint8_t *   end = data + size;
    while (end - at >= CHAR_SCORE_FUZZ_RECORD) {
        const uint8_t * r = at;
        at += CHAR_SCORE_FUZZ_RECORD;
        const bool history = (r[0] & 1) == 0;
        uint32_t   slice   = FuzzReadWord(r + 4);
        uint32_t   mask    = FuzzReadWord(r + 8);
        if (r[3] & 2)
            slice = history ? slice & 63 : model.slices;
        const uint64_t fits  = (uint64_t)__builtin_popcount(mask) * CHAR_SCORE_COLUMNS * (history ? slice : 1);
        uint32_t       count = (uint32_t)r[1] | (uint32_t)r[2] << 8;
        if ((r[3] & 1) && fits <= 65536)
            count = (uint32_t)fits;

        FuzzBlock values(count * 4u);
        for (uint32_t i = 0; i < count && end - at >= 4; ++i, at += 4)
            memcpy(values.data + i * 4, at, 4);
        const uint32_t * list = count ? (const uint32_t *)values.data : nullptr;

        bool expected = fits == count;
        if (history)
            expected = expected && slice <= CHAR_SCORE_SLICES_MAX;
        else
            expected = expected && slice == model.slices && slice < CHAR_SCORE_SLICES_MAX;
        bool accepted = history ? ScoreSetHistory(module, slice, mask, count, list)
                                : ScoreAddSlice(module, slice, mask, count, list);
        FUZZ_CHECK(accepted == expected);
        if (accepted && history)
            ModelHistory(&model, slice, mask, list);
        else if (accepted)
            ModelSlice(&model, slice, mask, list);
        CheckTable(module, model);
    }
    ScoreDestroy(module);
    return 0;
}
