// GlShaderGlslFuzz: shader bytecode from material files translated to GLSL ES text from untrusted bytes.
#include "FuzzUtil.h"

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include <string.h>

// Input: u8 flip mask, u8 projection mask, u16 vertex format, u8 number of
// named constants (at most 16), three bytes unused, one u32 range per named
// constant (first register | count << 16), then the tokens. The tokens are a
// block of exactly their size, so a read past the count is seen. A
// translation either fails or gives one zero-ended text of the fixed frame.
enum {
    GLSL_FUZZ_HEADER = 8,
    GLSL_FUZZ_NAMES  = 16
};

static const char * const s_glslFuzzNames[GLSL_FUZZ_NAMES] = {
    "k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11", "k12", "k13", "k14", "k15",
};

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < GLSL_FUZZ_HEADER || size > (1u << 16))
        return 0;
    u32 constCount = data[4];
    if (constCount > GLSL_FUZZ_NAMES || size < GLSL_FUZZ_HEADER + 4 * constCount)
        return 0;
    u32 ranges[GLSL_FUZZ_NAMES];
    memcpy(ranges, data + GLSL_FUZZ_HEADER, 4 * constCount);
    size_t    at = GLSL_FUZZ_HEADER + 4 * constCount;
    FuzzBlock tokens(data + at, (unsigned)((size - at) / 4 * 4));

    GlShaderGlslInput in = {};
    in.tokens            = (const u32 *)tokens.data;
    in.tokenCount        = tokens.bytes / 4;
    in.constCount        = constCount;
    in.constNames        = s_glslFuzzNames;
    in.constRanges       = ranges;
    in.fvf               = (u32)data[2] | (u32)data[3] << 8;
    in.flipMask          = data[0];
    in.projMask          = data[1];
    TArray<char> text;
    if (!GlShaderGlslTranslate(in, &text)) {
        FUZZ_CHECK(!text.Count());
        return 0;
    }
    FUZZ_CHECK(text.Count() > 1 && text[text.Count() - 1] == 0);
    FUZZ_CHECK(strlen(text.Data()) == text.Count() - 1);
    FUZZ_CHECK(!strncmp(text.Data(), "#version 300 es // ", 19));
    FUZZ_CHECK(!strcmp(text.Data() + text.Count() - 3, "}\n"));
    return 0;
}
