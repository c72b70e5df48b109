// DxShaderChunkFuzz: a material's precompiled-shader chunk loaded into passes and shader records as both back-ends load it.
#include "FuzzUtil.h"
#include "seam/GrShaderSeam.h"

#include "Engine/Gr/Dx/DxShaderChunk.h"
#include "Engine/Gr/GrMatFile.h"

// The input: one option byte (bits 0-1 the quality level, 2-3 the
// anisotropic level, 4 the capability levels, 5 the device refusing the
// programs, 6-7 the material's cull flags), then the material file.
struct ChunkFuzzShaders {
    unsigned held;
    bool     refuse;
};

static u32 ChunkFuzzAdd (void * user, const DxShaderRecord * record) {
    ChunkFuzzShaders * shaders = (ChunkFuzzShaders *)user;
    // Everything a cache reads of a record: its hash and its comparison.
    volatile u32 hash = DxShaderRecordHash(record);
    (void)hash;
    FUZZ_CHECK(DxShaderRecordEqual(record, record));
    const u32 * tokens = DxShaderRecordTokens(record);
    FUZZ_CHECK(record->tokenCount >= 2 && tokens[record->tokenCount - 1] == 0x0000FFFF);
    return ++shaders->held;
}

static void ChunkFuzzRelease (void * user, u32) {
    ChunkFuzzShaders * shaders = (ChunkFuzzShaders *)user;
    FUZZ_CHECK(shaders->held);
    --shaders->held;
}

static bool ChunkFuzzAccept (void * user, const DxChunkPass *) {
    return !((ChunkFuzzShaders *)user)->refuse;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    u8          options = data[0];
    FuzzBlock   file(data + 1, (unsigned)size - 1);
    const void * found  = IGrMatFindChunkInBytes(file.data, file.bytes, GR_MATFILE_CHUNK_DX9S);
    if (!found)
        return 0;
    // The chunk in a block of its exact size, so that a read past it shows.
    FuzzBlock        chunk((const uint8_t *)found, 8 + IGrMatChunkSize(found));
    static const i32 layers[] = { 0, -1, 2 };
    static const u32 cull[]   = { 0, 0x4, 0x8, 0x10 };
    GrShaderSeamSet(chunk.data, cull[options >> 6] | 0x1000, 3, layers);

    static const u32 anisotropy[] = { 0, 4, 8, 16 };
    u32              level        = options & 0x10 ? 0x300 : 0xFFFF;
    ChunkFuzzShaders held         = { 0, (options & 0x20) != 0 };
    DxChunkShaders   shaders      = { &held, ChunkFuzzAdd, ChunkFuzzRelease, ChunkFuzzAccept };
    DxChunkPasses    set;
    DxShaderChunkLoad(&set, GrShaderSeamDevice(), 1, options & 3, level, level, anisotropy[(options >> 2) & 3],
                      shaders);
    if (set.data) {
        FUZZ_CHECK(set.passes.Count() == DxShaderChunkTechniquePassCount(&set));
        for (const DxChunkPass * pass : set.passes) {
            u32 block[DXCHUNK_RENDER_BLOCK_WORDS];
            u32 words = DxShaderChunkRenderStates(pass, block);
            FUZZ_CHECK(words >= 2 && words <= DXCHUNK_RENDER_BLOCK_WORDS);
            const TArray<u32> & blocks = pass->samplerBlocks;
            FUZZ_CHECK(blocks.Count() && blocks[0] == pass->stageWords.Count());
            for (u32 s = 0; s < pass->stageWords.Count(); ++s) {
                u32         count   = 0;
                const u32 * sampler = DxShaderChunkSamplerBlock(pass, s, &count);
                // A stage's mask and values stay within its own block.
                u32 end = s + 1 < blocks[0] ? blocks[2 + s] : blocks.Count();
                FUZZ_CHECK(sampler + count <= blocks.Data() + end);
                (void)DxShaderChunkProjected(pass, s);
            }
        }
    }
    else {
        FUZZ_CHECK(!set.passes.Count());
    }
    DxShaderChunkUnload(&set, shaders);
    FUZZ_CHECK(held.held == 0);
    GrShaderSeamSet(nullptr, 0, 0, nullptr);
    return 0;
}
