// GlMaterialFirstUse: the first draw set-up of 200 distinct stage-based materials on the OpenGL ES 3 back-end
// (pass records, fragment and vertex texts, compiles, links), against compiling and linking the same GLSL texts
// directly on the driver stand-in in the same run. Goal: within 1.3x of the direct compiles and links.
#include "Bench.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx/DxShaderPass.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderGenTss.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <string>
#include <vector>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_glMaterialFirstUseRegistered = (GrDdiRegisterBackend(GR_INTERFACE_GLES, GlDdiEntry), true);

static const unsigned kMaterials = 200;
static const u32      kFormat    = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0 | GR_FVF_TEXCOORD0 << 1;

// Layer sets that differ in their stage operations or coordinate sources.
static std::vector<CIGrShader *> MakeMaterials () {
    const i32 firstOps[]                      = { 0, 3, 5, 6, 7, 11, 13, 14, 15, 2, 8 };
    const i32 arrays[]                        = { 0, 1, 2, -1, -2, -3 };
    const struct { i32 op, array; } seconds[] = { { -1, 0 }, { 13, 1 }, { 3, 1 }, { 13, -2 } };
    std::vector<CIGrShader *> shaders;
    for (i32 op : firstOps)
        for (i32 array : arrays)
            for (const auto & second : seconds) {
                if (shaders.size() == kMaterials)
                    return shaders;
                i32      ops[2]    = { op, second.op };
                i32      texArr[2] = { array, second.array };
                unsigned count     = second.op < 0 ? 1 : 2;
                shaders.push_back(IGrShaderCreateLayers(0, 0, count, ops, texArr, nullptr, nullptr));
            }
    return shaders;
}

// The texts the back-end compiles for one material's first pass: the fragment text of its stage blocks and
// the vertex text of its generated vertex shader.
static void MaterialTexts (GlContext * context, u32 shaderId, u32 lightKey, std::string * fragment,
                           std::string * vertex) {
    CGlShader * shader = GlShaderGet(context, shaderId);
    u32         count  = 0;
    const u32 * record = GlShaderStageGetRecordForTest(shader, 0, &count);
    u32         n      = 0;
    shader->GetPassSamplers(0, &count, &n);
    const u32 * blocks = DxShaderPassBlocks(record, n);
    u32         words  = 0;
    for (u32 b = 0; b < 2 * n; ++b)
        words += DxShaderPassBlockWords(blocks + words);
    u32 proj = 0;
    for (u32 i = 0; i + 1 < n; ++i)
        if (record[3 + i] != 0xFFFFFFFF && (record[3 + i] & 0x100))
            proj |= 1u << i;
    *fragment = GlShaderGenTssText(0, proj, record[2], record[1], words, blocks);

    TArray<u32> tokens, map;
    GlShaderGenVertexBuild(&tokens, &map, lightKey | record[2] << 8, kFormat, n - 1, record + 3, 67);
    std::vector<const char *> names;
    std::vector<u32>          ranges;
    for (u32 i = 0; i + 1 < map.Count(); i += 2) {
        names.push_back(g_shaderConstNames[map[i]]);
        ranges.push_back(map[i + 1]);
    }
    GlShaderGlslInput in = {};
    in.tokens            = tokens.Data();
    in.tokenCount        = tokens.Count();
    in.constCount        = (u32)names.size();
    in.constNames        = names.data();
    in.constRanges       = ranges.data();
    in.fvf               = kFormat;
    TArray<char> text;
    *vertex = GlShaderGlslTranslate(in, &text) ? std::string(text.Data()) : std::string();
}

int main () {
    PropContext * prop = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(prop);
    GrWindowSetHiddenForTest(true);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES, 0, nullptr);
    GrDeviceSetDefault(device);
    GlContext * context = GlDdiGetContextForTest(GrDeviceGetIndex());
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 64);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 64);
    if (!context || !GrDeviceValidate(device) || !context->devSurface) {
        printf("GlMaterialFirstUse: no OpenGL ES device on the stand-in\n");
        return 1;
    }
    context->fogEnabled                     = 0;
    std::vector<CIGrShader *> materials     = MakeMaterials();
    const u32                 lightKey      = 2 << 6 | 1; // no fog, one directional light
    int                       shaderCommand = 0;

    // The back-end's path, from nothing made: pass records, texts, compiles and links.
    unsigned drawn   = 0;
    auto     backEnd = [&] {
        GlShaderReleaseAll(context);
        GlShaderResetStates(context);
        drawn = 0;
        for (CIGrShader * material : materials) {
            const TArray<u32> * uniforms;
            const u32 *         layers, *coords, *transforms;
            u32                 samplers, coordCount, passFlags, locations[GLSTATE_UNIFORM_COUNT];
            bool                last;
            u32                 id = IGrShaderGetId(material);
            if (!GlShaderSelectPass(context, id, 0, &uniforms, &samplers, &layers, &coordCount, &coords, &transforms,
                                        &passFlags, &last))
                continue;
            context->drawSelected.shader = &shaderCommand;
            drawn += GlShaderSetupProgram(context, id, 0, 0, kFormat, 1, 0, nullptr, 0, locations);
        }
        glFinish();
    };
    backEnd();
    double backEndSeconds = BenchTime(backEnd, 3);

    // The reference: the same texts, each distinct one compiled once, one link per material.
    std::vector<std::string> fragments(materials.size()), vertices(materials.size());
    for (size_t i = 0; i < materials.size(); ++i)
        MaterialTexts(context, IGrShaderGetId(materials[i]), lightKey, &fragments[i], &vertices[i]);
    auto direct = [&] {
        std::vector<std::pair<std::string, GLuint>> compiled;
        auto                                        compile = [&] (GLenum type, const std::string & text) {
            for (auto & c : compiled)
                if (c.first == text)
                    return c.second;
            GLuint shader = GlShaderCompile(type, (int)text.size(), text.c_str());
            compiled.push_back({ text, shader });
            return shader;
        };
        std::vector<GLuint> programs;
        for (size_t i = 0; i < materials.size(); ++i) {
            GLuint f = compile(GL_FRAGMENT_SHADER, fragments[i]);
            GLuint v = compile(GL_VERTEX_SHADER, vertices[i]);
            programs.push_back(GlProgramLink(v, f));
        }
        glFinish();
        for (GLuint program : programs)
            glDeleteProgram(program);
        for (auto & c : compiled)
            glDeleteShader(c.second);
    };
    direct();
    double directSeconds = BenchTime(direct, 3);

    printf("GlMaterialFirstUse: %u of %u materials set up for drawing\n", drawn, (unsigned)materials.size());
    BenchReport("first use, back-end", backEndSeconds, "compile and link directly", directSeconds, materials.size());
    printf("goal: ratio at most 1.30\n");

    HandleCloseSafe(device);
    for (CIGrShader * material : materials)
        IGrShaderRelease(material);
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return 0;
}
