// GlShaderFirstUse: first use of 200 distinct material shaders through the OpenGL ES shader cache (record
// hashed, translated, compiled; generated vertex shaders built once per key; programs linked), against
// compiling and linking the same GLSL texts directly on the driver stand-in. Goal: within 1.3x.
#include "Bench.h"
#include "Base/Rtl/Array.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx/DxShaderRecord.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"
#include "Engine/Gr/Gles3/GlState.h"
#include "Engine/Gr/GrFvf.h"

#include <algorithm>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

static const int kMaterials = 200;
static const int kKeys      = 4; // distinct generated vertex shaders among the materials

// A material's pixel shader as its chunk holds it: ps_1_1 "def c0, its own colour; tex t0; mul r0, t0, c0"
// with the engine's fog colour named, so that every record differs in its bytes.
static std::vector<u32> MakeRecord (int index) {
    float colour[4] = { (index % 7) / 7.0f, (index % 11) / 11.0f, (index % 13) / 13.0f, index / 256.0f };
    u32   bits[4];
    memcpy(bits, colour, sizeof(bits));
    const std::vector<u32> tokens = {
        0xFFFF0101, 0x51,       0xA00F0000, bits[0],    bits[1],    bits[2],    bits[3],
        0x42,       0xB00F0000, 0x05,       0x800F0000, 0xB0E40000, 0xA0E40000, 0x0000FFFF
    };
    const char       name[]  = "grHazeColor";
    const u32        tokenAt = 7, regAt = tokenAt + (u32)tokens.size(), nameAt = regAt + 1, textAt = nameAt + 1;
    std::vector<u32> words(textAt + (sizeof(name) + 3) / 4, 0);
    words[1] = (u32)words.size() * 4 - 8;
    words[2] = (u32)tokens.size();
    words[3] = (tokenAt - 3) * 4;
    words[4] = 1;
    words[5] = (regAt - 5) * 4;
    words[6] = (nameAt - 6) * 4;
    for (size_t i = 0; i < tokens.size(); ++i)
        words[tokenAt + i] = tokens[i];
    words[regAt]  = 5 | 1 << 16;
    words[nameAt] = (textAt - nameAt) * 4;
    memcpy(&words[textAt], name, sizeof(name));
    return words;
}

static u32 KeyOf (int index) {
    return (u32)(index % kKeys) | 1 << 3 | 1 << 6 | SHADER_KEY_DIFFUSE;
}

static const u32 kFvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;

// The same texts the cache compiles, made once before timing.
static std::string Translate (const u32 * tokens, u32 tokenCount, const std::vector<const char *> & names,
                              const std::vector<u32> & ranges, u32 fvf) {
    GlShaderGlslInput input = {};
    input.tokens            = tokens;
    input.tokenCount        = tokenCount;
    input.constCount        = (u32)names.size();
    input.constNames        = names.data();
    input.constRanges       = ranges.data();
    input.fvf               = fvf;
    TArray<char> text;
    if (!GlShaderGlslTranslate(input, &text))
        return "";
    return std::string(text.Data(), text.Count() - 1);
}

static HWND MakeWindow () {
    WNDCLASSW wc     = {};
    wc.style         = CS_OWNDC;
    wc.lpfnWndProc   = DefWindowProcW;
    wc.hInstance     = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GlShaderFirstUseBench";
    RegisterClassW(&wc);
    return CreateWindowW(wc.lpszClassName, L"GlShaderFirstUse", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

int main () {
    if (!GlBindAddRef()) {
        printf("GlShaderFirstUse: the EGL stand-in did not load (libEGL.dll and libGLESv2.dll beside the program)\n");
        return 1;
    }
    EGLDisplay display = GlBindGetDisplay();
    EGLConfig  config  = nullptr;
    EGLint     count   = 0;
    eglChooseConfig(display, g_glBindConfigAttribs, &config, 1, &count);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, g_glBindContextAttribs);
    EGLSurface surface = eglCreateWindowSurface(display, config, MakeWindow(), nullptr);
    if (!count || !context || !surface || !eglMakeCurrent(display, surface, surface, context)) {
        printf("GlShaderFirstUse: no EGL surface\n");
        return 1;
    }

    std::vector<std::vector<u32>> records;
    for (int i = 0; i < kMaterials; ++i)
        records.push_back(MakeRecord(i));

    // The reference's texts: each pixel shader and each generated vertex shader, translated once.
    std::vector<std::string> fragmentTexts, vertexTexts;
    for (const std::vector<u32> & words : records) {
        const DxShaderRecord * record = (const DxShaderRecord *)words.data();
        fragmentTexts.push_back(Translate(DxShaderRecordTokens(record), record->tokenCount,
                                          { DxShaderRecordName(record, 0) }, { DxShaderRecordRegisters(record)[0] },
                                          0));
    }
    for (int k = 0; k < kKeys; ++k) {
        TArray<u32> tokens, map;
        const u32   texGen[] = { 0 };
        GlShaderGenVertexBuild(&tokens, &map, KeyOf(k), kFvf, 1, texGen, 0);
        std::vector<const char *> names;
        std::vector<u32>          ranges;
        for (u32 i = 0; i + 1 < map.Count(); i += 2) {
            names.push_back(GlUniformName(map[i]));
            ranges.push_back(map[i + 1]);
        }
        vertexTexts.push_back(Translate(tokens.Data(), tokens.Count(), names, ranges, kFvf));
    }

    bool failed = false;
    auto direct = [&] {
        std::vector<GLuint> vertex, fragment, programs;
        for (const std::string & text : vertexTexts)
            vertex.push_back(GlShaderCompile(GL_VERTEX_SHADER, (int)text.size(), text.c_str()));
        for (int i = 0; i < kMaterials; ++i) {
            const std::string & text = fragmentTexts[i];
            fragment.push_back(GlShaderCompile(GL_FRAGMENT_SHADER, (int)text.size(), text.c_str()));
            programs.push_back(GlProgramLink(vertex[i % kKeys], fragment.back()));
            failed |= !programs.back();
        }
        for (GLuint p : programs)
            glDeleteProgram(p);
        for (GLuint s : fragment)
            glDeleteShader(s);
        for (GLuint s : vertex)
            glDeleteShader(s);
        glFinish();
    };
    auto cached = [&] {
        GlShaderCache *     cache = GlShaderCacheCreate(nullptr, { GrGetUpcallTable(), DDI_INVALID_ID });
        std::vector<GLuint> programs;
        const u32           texGen[] = { 0 };
        for (int i = 0; i < kMaterials; ++i) {
            const u32           id = GlShaderCreate(cache, (const DxShaderRecord *)records[i].data());
            const TArray<u32> * bindings;
            const GLuint        fragment = GlShaderGetPixel(cache, id, 0, 0, &bindings);
            const GLuint        vertex = GlShaderGetVertex(cache, &bindings, 0xFFFFFFFF, KeyOf(i), kFvf, 1, texGen, 0);
            programs.push_back(GlProgramLink(vertex, fragment));
            failed |= !programs.back();
        }
        for (GLuint p : programs)
            glDeleteProgram(p);
        GlShaderCacheDestroy(cache);
        glFinish();
    };

    direct(); // warm the driver's compiler
    cached();
    // Alternated, so that the driver's state drifts alike under both.
    double directSeconds = 1e30, cachedSeconds = 1e30;
    for (int round = 0; round < 5; ++round) {
        directSeconds = std::min(directSeconds, BenchTime(direct, 1));
        cachedSeconds = std::min(cachedSeconds, BenchTime(cached, 1));
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    GlBindRelease();
    if (failed) {
        printf("GlShaderFirstUse: a program did not link\n");
        return 1;
    }
    BenchReport("cache: 200 materials first use", cachedSeconds, "direct compile and link", directSeconds, kMaterials);
    printf("goal: ratio within 1.30\n");
    return 0;
}
