// GlShaderGlslTerrainTest: the programs of the terrain's built-in material data translate whole, so this back-end draws them as the Direct3D 9 one does.
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "../../Map/Terrain/TrnMatImages.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

// Every program a technique of the data runs on a device of pixel programs
// 2.0 and above, as this back-end is: no operation left as an #error line.
// The texm3x3 lookup of the 1.1 technique has no translation; the data's
// technique for 2.0 writes it out instead.
TEST(GlShaderGlslTerrain, TheMaterialDataProgramsTranslateWhole) {
    struct Case {
        const char *     what;
        std::vector<u32> tokens;
        bool             vertex;
    } cases[] = {
        {"high", TrnMatDataPixelTokens(true, false), false},
        {"high alternate", TrnMatDataPixelTokens(true, true), false},
        {"low", TrnMatDataPixelTokens(false, false), false},
        {"low alternate", TrnMatDataPixelTokens(false, true), false},
        {"grey", TrnMatGreyPixelTokens(), false},
        {"shine", TrnMatShinePixelTokens(false), false},
        {"shine, normal map", TrnMatShinePixelTokens20(), false},
        {"shine vertex", Dx9sBindProgram(TrnMatShineVertexTokens(false), TrnMatConstantNames()).tokens, true},
        {"shine vertex, normal map", Dx9sBindProgram(TrnMatShineVertexTokens(true), TrnMatConstantNames()).tokens,
         true},
        {"data shine vertex", TrnMatDataShineVertex(false).tokens, true},
        {"data shine vertex, normal map", TrnMatDataShineVertex(true).tokens, true},
    };
    for (const Case & c : cases) {
        GlShaderGlslInput input = {c.tokens.data(), (u32)c.tokens.size(), 0, nullptr, nullptr, c.vertex ? 0x105u : 0u,
                                   0, 0};
        TArray<char> text;
        ASSERT_TRUE(GlShaderGlslTranslate(input, &text)) << c.what;
        EXPECT_EQ(nullptr, strstr(text.Data(), "#error")) << c.what << "\n" << text.Data();
    }
}

// The data's shine pass is fogged on this back-end too: its translation
// hands the fragment epilogue a fog factor made from the core's fog vector
// and the view depth (the world-view matrix's third row), not a constant.
TEST(GlShaderGlslTerrain, TheDataShineVertexProgramWritesTheFogFromTheFogVector) {
    for (bool normal : {false, true}) {
        SCOPED_TRACE(normal ? "normal map" : "vertex normal");
        const Dx9sBoundProgram   program = TrnMatDataShineVertex(normal);
        std::vector<const char *> names;
        std::vector<u32>          ranges;
        for (const auto & c : program.consts) {
            names.push_back(c.second.c_str());
            ranges.push_back(c.first);
        }
        GlShaderGlslInput input = {program.tokens.data(), (u32)program.tokens.size(), (u32)names.size(),
                                   names.data(), ranges.data(), 0x105u, 0, 0};
        TArray<char> text;
        ASSERT_TRUE(GlShaderGlslTranslate(input, &text));
        const std::string glsl = text.Data();
        // The lines that write the fog output.
        std::string writes;
        for (size_t at = glsl.find("v_fog"); at != std::string::npos; at = glsl.find("v_fog", at + 1)) {
            const size_t begin = glsl.rfind('\n', at) + 1, end = glsl.find('\n', at);
            const std::string line = glsl.substr(begin, end - begin);
            if (line.find('=') != std::string::npos && line.find("v_fog") < line.find('='))
                writes += line + "\n";
        }
        EXPECT_NE(std::string::npos, writes.find("grHazeParams")) << writes << "\n" << glsl;
        EXPECT_NE(std::string::npos, glsl.find("grWorldView[2]")) << glsl;
    }
}

} // namespace
