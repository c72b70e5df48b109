// TrnMatBuiltinTest: the committed table of the terrain's material data and programs is the generator's, and the graphics core reads every entry.
#include "Engine/Map/Terrain/TrnMatBuiltin.h"

#include "Engine/Gr/GrMatFile.h"
#include "TrnMatImages.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

TEST(TrnMatBuiltin, TheCommittedTableIsTheGenerators) {
    const std::vector<std::string> datas = TrnMatDatas();
    ASSERT_EQ(2u * TRN_MAT_DATAS, datas.size());
    for (u32 i = 0; i < 2 * TRN_MAT_DATAS; ++i) {
        u32          bytes = 0;
        const void * data  = TrnMatBuiltinData(i / 2, i % 2, &bytes);
        ASSERT_EQ(datas[i].size(), bytes) << i << ": run scripts/trnmat/make-builtin.sh";
        EXPECT_EQ(0, memcmp(datas[i].data(), data, bytes)) << i;
    }
    const std::vector<std::string> programs = TrnMatPrograms();
    ASSERT_EQ((size_t)TRN_MAT_PROGRAMS, programs.size());
    for (u32 i = 0; i < TRN_MAT_PROGRAMS; ++i) {
        u32          bytes   = 0;
        const void * program = TrnMatBuiltinProgram(i, &bytes);
        EXPECT_EQ(programs[i], std::string((const char *)program, bytes)) << i;
    }
    u32                            count = 0;
    const char * const *           names = TrnMatBuiltinConstants(&count);
    const std::vector<std::string> want  = TrnMatConstantNames();
    ASSERT_EQ(15u, count);
    for (u32 i = 0; i < count; ++i)
        EXPECT_EQ(want[i], names[i]) << i;
}

// What each entry takes: its textures (the cube map last where there is
// one), its sort group and the atlas layers or chunk texture its stages draw without
// programs. A device of pixel programs 1.1 (and vertex programs 1.1 for a
// shine) takes the chunk's technique, and a device below draws from the
// stages; with the normal map a device of pixel programs 2.0 takes the
// technique before it, which writes out the lookup of texm3x3vspec.
TEST(TrnMatBuiltin, TheCoreReadsEveryEntry) {
    static const struct {
        u32  which;
        u32  textures;
        bool cube;
        u32  layers;
        bool vertex;
    } cases[] = {
        {TRN_MAT_DATA_HI, 4, false, 3, false},          {TRN_MAT_DATA_LO, 2, false, 1, false},
        {TRN_MAT_DATA_HI_SHINY_NORMAL, 6, true, 3, true}, {TRN_MAT_DATA_LO_SHINY_NORMAL, 4, true, 1, true},
        {TRN_MAT_DATA_HI_SHINY, 5, true, 3, true},        {TRN_MAT_DATA_LO_SHINY, 3, true, 1, true},
        {TRN_MAT_DATA_HI_MODE4, 4, false, 3, false},    {TRN_MAT_DATA_LO_MODE4, 2, false, 1, false},
    };
    for (const auto & c : cases) {
        for (bool alt : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.which << (alt ? " alternate" : ""));
            u32          bytes = 0;
            const void * data  = TrnMatBuiltinData(c.which, alt, &bytes);
            GrMatFileHeader header;
            ASSERT_TRUE(IGrMatFileReadHeader(data, bytes, &header));
            EXPECT_EQ(c.textures, header.textureCount);
            EXPECT_EQ(c.cube ? 1u << (c.textures - 1) : 0u, header.typeMask);
            EXPECT_EQ(1u, header.sortOrder);   // the sort group of the other variants
            GrMatFileStages stages;
            ASSERT_TRUE(IGrMatFileReadStagesFromBytes(data, bytes, 0, nullptr, &stages));
            EXPECT_EQ(c.layers, stages.texOp.size());
            const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
            ASSERT_TRUE(chunk);
            EXPECT_TRUE(IGrMatDx9sValidate(chunk, 1));
            const bool normal = c.which == TRN_MAT_DATA_HI_SHINY_NORMAL || c.which == TRN_MAT_DATA_LO_SHINY_NORMAL;
            EXPECT_EQ(normal ? 1 : 0, IGrMatDx9sChooseTechnique(chunk, 1, 3, 0x101, 0x101));
            EXPECT_EQ(0, IGrMatDx9sChooseTechnique(chunk, 1, 2, 0x300, 0x300));
            EXPECT_EQ(-1, IGrMatDx9sChooseTechnique(chunk, 1, 3, 0x100, 0x101));
            EXPECT_EQ(c.vertex ? -1 : 0, IGrMatDx9sChooseTechnique(chunk, 1, 3, 0x101, 0));
        }
    }
    // The programs are shader model 1.1 of their kind, closed by the end token.
    for (u32 i = 0; i < TRN_MAT_PROGRAMS; ++i) {
        u32          bytes   = 0;
        const u32 *  tokens  = (const u32 *)TrnMatBuiltinProgram(i, &bytes);
        ASSERT_TRUE(bytes >= 8 && bytes % 4 == 0) << i;
        EXPECT_EQ(i < TRN_MAT_VS_SHINE_NORMAL ? 0xFFFF0101u : 0xFFFE0101u, tokens[0]) << i;
        EXPECT_EQ(0xFFFFu, tokens[bytes / 4 - 1]) << i;
    }
}

} // namespace
