// GrStage: the texture-stage planner that packs a layered material into fixed-function passes.
#pragma once

#include "Base/Rtl/Types.h"

// Texture operations: how a layer or stage combines with what lies below it,
// and how a pass blends into the frame. GR_TEXOPS itself closes a pass.
enum {
    GR_TEXOP_LOAD                       = 0,
    GR_TEXOP_LOAD_ALPHA_TEST            = 1,
    GR_TEXOP_LOAD_ALPHA_TEST_INV        = 2,
    GR_TEXOP_ADD                        = 3,
    GR_TEXOP_ADD_ALPHA                  = 4,
    GR_TEXOP_ADD_SCALED                 = 5,
    GR_TEXOP_ADD_SMOOTH                 = 6,
    GR_TEXOP_BLEND                      = 7,
    GR_TEXOP_BLEND_INV                  = 8,
    GR_TEXOP_BLEND_COLOR                = 9,
    GR_TEXOP_BLEND_COLOR_INV            = 10,
    GR_TEXOP_BLEND_PREMULTIPLIED        = 11,
    GR_TEXOP_ADD_ALPHA_INV              = 12,
    GR_TEXOP_MODULATE                   = 13,
    GR_TEXOP_MODULATE_2X                = 14,
    GR_TEXOP_MODULATE_INV               = 15,
    GR_TEXOP_FIRST_EFFECT               = 16,
    GR_TEXOP_EFFECT_LOAD_ALPHA_TEST     = 17,
    GR_TEXOP_EFFECT_LOAD_ALPHA_TEST_INV = 18,
    GR_TEXOP_EFFECT_ADD_ALPHA           = 19,
    GR_TEXOP_EFFECT_ADD_SCALED          = 20,
    GR_TEXOP_EFFECT_BLEND               = 21,
    GR_TEXOP_EFFECT_BLEND_INV           = 22,
    GR_TEXOP_BUMP                       = 23,
    GR_TEXOPS                           = 24,
};

// Texture-stage flags of a layer or stage.
enum : u32 {
    GR_TEXFLAG_OP_ARG_MASK        = 0x7,
    GR_TEXFLAG_MODULATE_2X_ARG    = 0x4,
    GR_TEXFLAG_ARG_COLOR_MASK     = 0x28,
    GR_TEXFLAG_ARG_ALPHA_MASK     = 0x50,
    GR_TEXFLAG_TRANSFORM          = 0x800,
    GR_TEXFLAG_GEN_KEEP           = 0x1000,
    GR_TEXFLAG_ALPHA_OPAQUE       = 0x40000,
    GR_TEXFLAG_CARRIED            = 0x80000,
    GR_TEXFLAG_DXTL               = 0x100000,
    GR_TEXFLAG_TEXTURE_IDENTITY   = 0x200000,
    GR_TEXFLAG_NEW_PASS           = 0x400000,
    GR_TEXFLAG_BUMP               = 0x800000,
    GR_TEXFLAG_GENERATED_COORDS   = 0x1000000,
};

// One stage as the back-ends receive it: nine 32-bit words.
struct GrStageRecord {
    u32 texArg;
    i32 colorOp;
    i32 alphaOp;       // GR_TEXOPS marks the record that closes a pass
    u32 texFlags;
    i32 texLayer;
    i32 texArray;
    i32 texTransform;
    i32 pixelProgram;
    i32 vertexProgram;
};
static_assert(sizeof(GrStageRecord) == 36, "the back-ends read nine words");

// True for an op that cannot start a pass on its own, so the pass's alpha
// comes from the stage instead of being passed through.
bool CheckLoadOp (i32 op);

// Fills the stages of 'pass' (colour op, alpha op, flags, texture layer and
// word 7) and stageCount[pass]. On entry stageCount[pass] is the budget of
// that pass and stageCount[p] for p < pass the counts earlier calls returned.
// *lastPass becomes 1 when no layer is left after the pass; a pass beyond
// the last one writes nothing.
void GrStagePlanPass (
    unsigned        layerCount,
    const i32       texOp[],
    const u32       layerFlags[],
    unsigned        pass,
    unsigned        stageCount[],
    GrStageRecord   stages[],
    u32 *           lastPass
);

// The same for layers read from a file: false, with nothing to rely on in
// the records, where the layers break a rule the planner asserts for layers
// the program made.
bool GrStagePlanFilePass (
    unsigned        layerCount,
    const i32       texOp[],
    const u32       layerFlags[],
    unsigned        pass,
    unsigned        stageCount[],
    GrStageRecord   stages[],
    u32 *           lastPass
);
