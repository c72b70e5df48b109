// DxShaderKey: the light-key and texture-generation words and the named vertex constants of both back-ends' shaders.
#pragma once

//============================================================================
// Light key
//============================================================================
enum {
    SHADER_KEY_DIR_COUNT_MASK   = 0x7,      // directional lights, 0-7
    SHADER_KEY_PT_COUNT_SHIFT   = 3,        // point lights, 0-7
    SHADER_KEY_PT_COUNT_MASK    = 0x38,
    SHADER_KEY_HAZE_SHIFT       = 6,
    SHADER_KEY_HAZE_MASK        = 0xC0,
    SHADER_KEY_DIFFUSE          = 0x100,    // lit colour to output colour 0
    SHADER_KEY_DUAL_LIGHTING    = 0x200,    // a second accumulator to output colour 1
    SHADER_KEY_FACING           = 0x400,    // light terms scaled by N.E instead of clamped at 0
    SHADER_KEY_WRAP             = 0x800,    // directional terms ((N.L) * 0.5 + 0.5) squared
    SHADER_KEY_HALF             = 0x1000,   // lit colours halved before output
};

enum {
    SHADER_HAZE_DEPTH        = 0,   // linear by view depth
    SHADER_HAZE_DEPTH_HEIGHT = 1,
    SHADER_HAZE_NONE         = 2,
};

//============================================================================
// Texture-coordinate generation words
//============================================================================
enum {
    SHADER_TEXGEN_INDEX_MASK   = 0xF,       // 0-7 vertex set, else the vectors below
    SHADER_TEXGEN_SPACE_SHIFT  = 4,
    SHADER_TEXGEN_SPACE_MASK   = 0xF0,
    SHADER_TEXGEN_FOUR         = 0x100,
    SHADER_TEXGEN_THREE        = 0x200,
    SHADER_TEXGEN_SPHERE       = 0x400,
    SHADER_TEXGEN_REFLECT      = 0x2000,
    SHADER_TEXGEN_TRANSFORM_2D = 0x8000,
    SHADER_TEXGEN_TRANSFORM_3D = 0x10000,
    SHADER_TEXGEN_TO_COLOR     = 0x20000,
    SHADER_TEXGEN_SWAP         = 0x40000,
    SHADER_TEXGEN_ZERO         = 0xFFFFFFFF,    // a zero coordinate pair
};

enum {
    SHADER_TEXGEN_EYE       = 8,
    SHADER_TEXGEN_HALF      = 9,
    SHADER_TEXGEN_LIGHT     = 10,
    SHADER_TEXGEN_NORMAL    = 11,
    SHADER_TEXGEN_POSITION  = 12,
    SHADER_TEXGEN_DEPTH     = 13,   // projected depth z / w
};

enum {
    SHADER_SPACE_OBJECT  = 0,
    SHADER_SPACE_TANGENT = 1,
    SHADER_SPACE_VIEW    = 2,
    SHADER_SPACE_WORLD   = 3,
};

// Most generation words of one build: one per texture stage.
#define SHADER_GEN_MAX_TEXGEN 7

//============================================================================
// Named vertex constants
//============================================================================
enum {
    SHADER_CONST_PROJECTION       = 0,
    SHADER_CONST_VIEW             = 1,
    SHADER_CONST_VIEW_PROJ        = 2,
    SHADER_CONST_WORLD            = 3,
    SHADER_CONST_WORLD_VIEW       = 4,
    SHADER_CONST_WORLD_VIEW_PROJ  = 5,
    SHADER_CONST_LIGHT_AMBIENT    = 6,
    SHADER_CONST_LIGHT_DIR_DIFFUSE = 7,     // + light, 8 of them
    SHADER_CONST_LIGHT_DIR_DIR    = 15,
    SHADER_CONST_LIGHT_PT_DIFFUSE = 23,
    SHADER_CONST_LIGHT_PT_POS     = 31,
    SHADER_CONST_TEX_TRANS        = 39,     // + stage, three registers each
    SHADER_CONST_CAMERA_POSITION  = 47,
    SHADER_CONST_MODEL_COLOR      = 48,
    SHADER_CONST_TIME             = 49,
    SHADER_CONST_HAZE_COLOR       = 50,
    SHADER_CONST_HAZE_HEIGHT      = 51,
    SHADER_CONST_HAZE_PARAMS      = 52,
    SHADER_CONST_BONES            = 53,     // the palette, always from c53
    SHADER_CONSTS                 = 54,     // ids from here on are material constants
};

// Named constants lie in c0-c52; the palette starts at c53.
#define SHADER_MAX_VS_CONST 53
