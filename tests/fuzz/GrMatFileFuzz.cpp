// GrMatFileFuzz: material files from untrusted bytes: the header, the fixed-function stages planned pass by pass, and the precompiled-shader chunk checked, chosen from and read as the back-ends read it.
#include "FuzzUtil.h"

#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrStage.h"

#include <vector>

// Input: the material file's bytes; the last byte (when any) also picks how
// many entries the caller's transform list has (0 to 3). Each chunk the
// readers accept is copied to a block of its exact size, so that anything
// the back-ends would read past it is seen.

static u32 FuzzWord (const uint8_t * p) {
    u32 v;
    memcpy(&v, p, 4);
    return v;
}

static const uint8_t * FuzzFollow (const uint8_t * field) {
    i32 offset;
    memcpy(&offset, field, 4);
    return field + offset;
}

// Every pass as the data shader plans it, with a budget of `room` records.
static void FuzzPlan (const GrMatFileStages & stages, unsigned room) {
    unsigned layerCount = (unsigned)stages.texOp.size();
    std::vector<unsigned> counts(layerCount + 2, 0);
    std::vector<GrStageRecord> records(room);
    for (unsigned pass = 0; pass < layerCount + 1; ++pass) {
        counts[pass] = room;
        records[room - 1].alphaOp = -1;
        u32 last = 0;
        if (!GrStagePlanFilePass(layerCount, stages.texOp.data(), stages.texFlags.data(), pass, counts.data(), records.data(), &last))
            return;
        FUZZ_CHECK(counts[pass] <= room);
        if (counts[pass] == room && records[room - 1].alphaOp != GR_TEXOPS)
            return;
        for (unsigned i = 0; i < counts[pass]; ++i)
            FUZZ_CHECK(records[i].texLayer < (i32)layerCount);
        if (last)
            return;
    }
}

// What a back-end reads of a validated chunk; the sum keeps the reads.
static u32 FuzzReadDx9s (const uint8_t * d) {
    u32 sum = 0;
    u32 samplerCount = FuzzWord(d), shaderCount = FuzzWord(d + 8), techniqueCount = FuzzWord(d + 16);
    const uint8_t * samplers = samplerCount ? FuzzFollow(d + 4) : nullptr;
    const uint8_t * shaders  = shaderCount ? FuzzFollow(d + 12) : nullptr;
    const uint8_t * techs    = techniqueCount ? FuzzFollow(d + 20) : nullptr;
    for (u32 s = 0; s < samplerCount; ++s) {
        const uint8_t * rec = FuzzFollow(samplers + 4 * s);
        u32 words = FuzzWord(rec + 4);
        const uint8_t * block = words ? FuzzFollow(rec + 8) : nullptr;
        for (u32 w = 0; w < words; ++w)
            sum += FuzzWord(block + 4 * w);
    }
    for (u32 i = 0; i < shaderCount; ++i) {
        // A shader cache works on its own copy of the record alone.
        const uint8_t * inChunk = FuzzFollow(shaders + 4 * i);
        FuzzBlock       copy(inChunk, 8 + FuzzWord(inChunk + 4));
        const uint8_t * rec = copy.data;
        u32 tokens = FuzzWord(rec + 8);
        const uint8_t * stream = FuzzFollow(rec + 12);
        for (u32 t = 0; t < tokens; ++t)
            sum += FuzzWord(stream + 4 * t);
        u32 constants = FuzzWord(rec + 16);
        if (!constants)
            continue;
        const uint8_t * descriptors = FuzzFollow(rec + 20);
        const uint8_t * names       = FuzzFollow(rec + 24);
        for (u32 c = 0; c < constants; ++c) {
            FUZZ_CHECK(FuzzWord(descriptors + 4 * c) >= 0x10000);
            sum += (u32)strlen((const char *)FuzzFollow(names + 4 * c));
        }
    }
    for (u32 t = 0; t < techniqueCount; ++t) {
        const uint8_t * tech = FuzzFollow(techs + 4 * t);
        FUZZ_CHECK(FuzzWord(tech) == GR_MATFILE_TECHNIQUE);
        sum += *FuzzFollow(tech + 8) + FuzzWord(tech + 24);
        u32 passCount = FuzzWord(tech + 16);
        const uint8_t * passes = passCount ? FuzzFollow(tech + 20) : nullptr;
        for (u32 p = 0; p < passCount; ++p) {
            const uint8_t * pass = FuzzFollow(passes + 4 * p);
            FUZZ_CHECK(FuzzWord(pass) == GR_MATFILE_PASS);
            u32 stateWords = FuzzWord(pass + 8);
            if (stateWords) {
                const uint8_t * states = FuzzFollow(pass + 12);
                u32 needed = 2 + __builtin_popcount(FuzzWord(states)) + __builtin_popcount(FuzzWord(states + 4));
                FUZZ_CHECK(needed <= stateWords);
                for (u32 w = 0; w < needed; ++w)
                    sum += FuzzWord(states + 4 * w);
            }
            u32 stages = FuzzWord(pass + 16);
            const uint8_t * indices = stages ? FuzzFollow(pass + 20) : nullptr;
            for (u32 s = 0; s < stages; ++s)
                FUZZ_CHECK(FuzzWord(indices + 4 * s) < samplerCount);
            FUZZ_CHECK(FuzzWord(pass + 24) < shaderCount);
            u32 coords = FuzzWord(pass + 32);
            FUZZ_CHECK(coords <= 7);
            if (coords) {
                const uint8_t * entries = FuzzFollow(pass + 36);
                const uint8_t * mapping = FuzzFollow(pass + 40);
                for (u32 c = 0; c < coords; ++c)
                    sum += FuzzWord(entries + 4 * c) + FuzzWord(mapping + 4 * c);
            }
            sum += FuzzWord(pass + 44) + FuzzWord(pass + 48);
        }
    }
    return sum;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 16))
        return 0;
    FuzzBlock file(data, (unsigned)size);

    GrMatFileHeader header;
    bool hasHeader = IGrMatFileReadHeader(file.data, file.bytes, &header);
    if (hasHeader) {
        FUZZ_CHECK(header.texArrayRange < 9 && header.texTransformRange < 9);
        FUZZ_CHECK(header.sortOrder >= 1 && header.sortOrder <= 16);
    }

    static const i32 s_list[3] = {5, 6, 7};
    unsigned listCount = size ? data[size - 1] % 4 : 0;
    GrMatFileStages stages;
    if (IGrMatFileReadStagesFromBytes(file.data, file.bytes, listCount, s_list, &stages)) {
        size_t n = stages.texOp.size();
        FUZZ_CHECK(n && stages.texFlags.size() == n && stages.texArray.size() == n && stages.texLayer.size() == n
                   && stages.texTransform.size() == n);
        for (size_t i = 0; i < n; ++i) {
            FUZZ_CHECK(stages.texOp[i] >= 0 && stages.texOp[i] < GR_TEXOP_FIRST_EFFECT);
            FUZZ_CHECK(stages.texArray[i] >= -3);
            FUZZ_CHECK(stages.texLayer[i] >= -1 && (stages.texLayer[i] < 0 || (hasHeader && (u32)stages.texLayer[i] < header.textureCount)));
            FUZZ_CHECK(stages.texTransform[i] == -1 || (stages.texTransform[i] >= 5 && stages.texTransform[i] < 5 + (i32)listCount));
        }
        // Long stage lists plan in time linear in their length; the first
        // layers are what decide the planner's paths.
        if (n <= 64) {
            FuzzPlan(stages, 8);
            FuzzPlan(stages, 3);
            FuzzPlan(stages, 2);
        }
    }

    if (const void * found = IGrMatFindChunkInBytes(file.data, file.bytes, GR_MATFILE_CHUNK_DX9S)) {
        FuzzBlock chunk((const uint8_t *)found, 8 + IGrMatChunkSize(found));
        if (IGrMatDx9sValidate(chunk.data, 1)) {
            u32 techniqueCount = FuzzWord(chunk.data + 8 + 16);
            for (u32 q = 0; q < 4; ++q) {
                int chosen = IGrMatDx9sChooseTechnique(chunk.data, 1, q, 0x300, 0x300);
                FUZZ_CHECK(chosen >= -1 && chosen < (int)techniqueCount);
                FUZZ_CHECK(q || chosen == -1);
            }
            volatile u32 sum = FuzzReadDx9s(chunk.data + 8);
            (void)sum;
        }
    }
    return 0;
}
