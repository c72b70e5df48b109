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
    };
    for (const Case & c : cases) {
        GlShaderGlslInput input = {c.tokens.data(), (u32)c.tokens.size(), 0, nullptr, nullptr, c.vertex ? 0x105u : 0u,
                                   0, 0};
        TArray<char> text;
        ASSERT_TRUE(GlShaderGlslTranslate(input, &text)) << c.what;
        EXPECT_EQ(nullptr, strstr(text.Data(), "#error")) << c.what << "\n" << text.Data();
    }
}

} // namespace
