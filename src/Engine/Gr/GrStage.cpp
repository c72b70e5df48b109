// GrStage: the texture-stage planner that packs a layered material into fixed-function passes.
#include "Engine/Gr/GrStage.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"

// The op that does the same with its two arguments swapped; GR_TEXOPS when
// there is none. The planner needs it when a layer must go first in a pass
// although it was meant to combine with what lies below it.
static const i32 s_reversedOp[GR_TEXOP_FIRST_EFFECT] = {
    0, 18, 17, 3, 20, 19, 6, 22, 21, 10, 9, 12, 11, 13, 14, GR_TEXOPS,
};
// Ops whose layers may follow one another in one stage chain.
static const u8 s_chains[GR_TEXOP_FIRST_EFFECT] = {
    0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0,
};
// Of those, the ones that chain without a load layer underneath.
static const u8 s_chainsNoLoad[GR_TEXOP_FIRST_EFFECT] = {
    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
};

static bool OpChains (i32 op) {
    return op >= 0 && op < GR_TEXOP_FIRST_EFFECT && s_chains[op];
}

static bool OpChainsNoLoad (i32 op) {
    return op >= 0 && op < GR_TEXOP_FIRST_EFFECT && s_chainsNoLoad[op];
}

static i32 OpReversed (i32 op) {
    return (op >= 0 && op < GR_TEXOP_FIRST_EFFECT) ? s_reversedOp[op] : GR_TEXOPS;
}

static bool OpIsLoad (i32 op) {
    return op == GR_TEXOP_LOAD || op == GR_TEXOP_LOAD_ALPHA_TEST || op == GR_TEXOP_LOAD_ALPHA_TEST_INV;
}

bool CheckLoadOp (i32 op) {
    if (op >= GR_TEXOP_FIRST_EFFECT)
        return true;
    if (OpReversed(op) >= GR_TEXOP_FIRST_EFFECT)
        return true;
    return op == GR_TEXOP_BLEND_PREMULTIPLIED || op == GR_TEXOP_ADD_ALPHA_INV;
}

// The op by which a layer's flags ask to combine it through an extra argument.
static i32 ColorModifier (u32 flags) {
    if (flags & 0x1)
        return GR_TEXOP_ADD;
    if (flags & GR_TEXFLAG_DXTL)
        return GR_TEXOP_BLEND;
    if (flags & 0x2)
        return GR_TEXOP_MODULATE;
    if (flags & GR_TEXFLAG_MODULATE_2X_ARG)
        return GR_TEXOP_MODULATE_2X;
    return GR_TEXOPS;
}

static unsigned LowBitIndex (u32 v) {
    unsigned i = 0;
    while (!(v & 1)) {
        v >>= 1;
        ++i;
    }
    return i;
}

namespace {

// Layer sets hold bits relative to layerBase.
struct GrStageBits {
    u32 texture;
    u32 effect;
    u32 colorModified;
    u32 nonCommutativeColor;
};

struct GrStageState {
    unsigned    pass;
    unsigned    currentPass;
    unsigned    currentStage;
    unsigned    layerBase;
    i32         loadOp;
    i32         loadReversedOp;
    bool        newPassSeen;
    bool        carriedSeen;
    bool        groupEnd;
    unsigned    groupLength;
    GrStageBits bits;
    bool        fromFile;   // layers from a file: a broken rule refuses them
};

} // namespace

// The rules the layers must follow: fatal for layers the program made, a
// refusal for layers read from a file.
#define PLAN_RULE(state, expr, text)            \
    do {                                        \
        if (!(expr)) {                          \
            if ((state)->fromFile)              \
                return false;                   \
            ASSERT_TEXT(expr, text);            \
        }                                       \
    } while (0)

// Collects the run of layers from layerBase that can share stages.
static bool ScanGroup (GrStageState * state, unsigned layerCount, const i32 texOp[], const u32 layerFlags[]) {
    unsigned n = layerCount - state->layerBase;
    ASSERT_TEXT(n, "layerCount");
    GrStageBits * bits = &state->bits;
    *bits = GrStageBits();
    state->groupLength = 0;
    state->groupEnd = false;

    const i32 * op = texOp + state->layerBase;
    const u32 * flags = layerFlags + state->layerBase;
    bool hasLoad = OpIsLoad(op[0]);
    unsigned r = hasLoad ? 1 : 0;
    i32 refOp = r < n ? op[r] : GR_TEXOPS;

    // Sets are 32 bits wide; a group never grows past that.
    if (n > 32)
        n = 32;
    for (unsigned i = 0; i < n; ++i) {
        if (i > 0 && (flags[i] & GR_TEXFLAG_NEW_PASS)) {
            state->groupEnd = true;
            break;
        }
        i32 m = ColorModifier(flags[i]);
        bool nonCommutative = false;
        if (m != GR_TEXOPS) {
            if (!(r < n && m == refOp && OpChains(refOp))) {
                nonCommutative = true;
                if (bits->nonCommutativeColor)
                    break;
                if (i > 0 && OpReversed(op[i]) == GR_TEXOPS)
                    break;
            }
        }
        if (i > r) {
            if (!(op[i] == refOp && OpChains(refOp) && (hasLoad || OpChainsNoLoad(refOp))))
                break;
        }
        u32 bit = 1u << i;
        if (flags[i] & GR_TEXFLAG_TEXTURE_IDENTITY) {
            i32 colorOp = m;
            PLAN_RULE(state, colorOp != GR_TEXOPS, "colorOp != GR_TEXOPS");
            bits->effect |= bit;
        } else {
            bits->texture |= bit;
            if (m != GR_TEXOPS)
                bits->colorModified |= bit;
            if (nonCommutative)
                bits->nonCommutativeColor |= bit;
        }
        state->groupLength = i + 1;
    }
    return true;
}

static void EmitStage (
    GrStageState *  state,
    GrStageRecord   stages[],
    i32             colorOp,
    i32             alphaOp,
    u32             flags,
    i32             texLayer
) {
    if (state->newPassSeen)
        flags |= GR_TEXFLAG_NEW_PASS;
    if (state->carriedSeen)
        flags |= GR_TEXFLAG_CARRIED;
    if (state->currentPass == state->pass) {
        GrStageRecord * rec = &stages[state->currentStage];
        rec->colorOp = colorOp;
        rec->alphaOp = alphaOp;
        rec->texFlags = flags;
        rec->texLayer = texLayer;
        rec->pixelProgram = -1;
    }
    state->currentStage += 1;
    if (flags & GR_TEXFLAG_NEW_PASS)
        state->newPassSeen = true;
    if (flags & GR_TEXFLAG_CARRIED)
        state->carriedSeen = true;
}

static bool PlanPass (
    unsigned        layerCount,
    const i32       texOp[],
    const u32       layerFlags[],
    unsigned        pass,
    unsigned        stageCount[],
    GrStageRecord   stages[],
    u32 *           lastPass,
    bool            fromFile
) {
    GrStageState state = {};
    state.pass = pass;
    state.fromFile = fromFile;
    *lastPass = 0;

    for (;;) {
        if (!ScanGroup(&state, layerCount, texOp, layerFlags))
            return false;
        GrStageBits * bits = &state.bits;
        const i32 * op = texOp + state.layerBase;
        const u32 * flags = layerFlags + state.layerBase;
        if (state.currentStage == 0)
            state.loadOp = op[0];
        state.loadReversedOp = 0;
        bool reachesLast = state.layerBase + state.groupLength == layerCount;

        while (bits->texture | bits->effect | bits->colorModified | bits->nonCommutativeColor) {
            unsigned budget = stageCount[state.currentPass];
            bool made = false;

            // A colour-modified layer goes first when its modifier must see
            // the layer's own texture before anything else lies below it.
            if (state.currentStage == 0 && (bits->texture & bits->colorModified)) {
                unsigned k;
                if (bits->nonCommutativeColor) {
                    PLAN_RULE(&state, bits->nonCommutativeColor == MathLowBitValue(bits->nonCommutativeColor),
                        "bits->nonCommutativeColor == MathLowBitValue(bits->nonCommutativeColor)");
                    PLAN_RULE(&state, bits->nonCommutativeColor & bits->texture, "bits->nonCommutativeColor & bits->texture");
                    k = LowBitIndex(bits->nonCommutativeColor);
                } else {
                    k = LowBitIndex(bits->colorModified & bits->texture);
                }
                bool reversed = false;
                bool skip = false;
                i32 R = GR_TEXOPS;
                if (k > 0 && OpIsLoad(op[0])) {
                    R = OpReversed(op[k]);
                    PLAN_RULE(&state, R != GR_TEXOPS, "loadReversedOp != GR_TEXOPS");
                    if (R >= GR_TEXOP_FIRST_EFFECT && budget < 2) {
                        skip = true;
                    } else {
                        state.loadReversedOp = R;
                        reversed = true;
                    }
                }
                if (!skip) {
                    i32 colorOp = ColorModifier(flags[k]);
                    bool alpha = (reversed && CheckLoadOp(R)) || CheckLoadOp(state.loadOp);
                    EmitStage(&state, stages, colorOp, alpha ? colorOp : GR_TEXOP_FIRST_EFFECT, flags[k], (i32)(state.layerBase + k));
                    u32 bit = ~(1u << k);
                    bits->texture &= bit;
                    bits->effect &= bit;
                    bits->colorModified &= bit;
                    bits->nonCommutativeColor &= bit;
                    made = true;
                }
            }

            u32 plain = (bits->texture | bits->effect) & ~bits->nonCommutativeColor;
            u32 commutative = bits->colorModified & ~bits->nonCommutativeColor;
            if (!made && state.currentStage + 1 < budget && plain) {
                unsigned k = LowBitIndex(plain);
                i32 colorOp;
                i32 alphaOp;
                if (state.currentStage == 0) {
                    colorOp = GR_TEXOP_LOAD;
                    alphaOp = CheckLoadOp(state.loadOp) ? GR_TEXOP_LOAD : GR_TEXOP_FIRST_EFFECT;
                } else {
                    colorOp = op[k] == GR_TEXOP_LOAD ? state.loadReversedOp : op[k];
                    PLAN_RULE(&state, CheckLoadOp(colorOp) || state.currentStage != 1 || state.loadReversedOp == GR_TEXOP_LOAD,
                        "CheckLoadOp(colorOp) || state->currentStage != 1 || state->loadReversedOp == GR_TEXOP_LOAD");
                    alphaOp = GR_TEXOP_FIRST_EFFECT;
                }
                bool isTexture = (bits->texture >> k) & 1;
                EmitStage(&state, stages, colorOp, alphaOp, flags[k], isTexture ? (i32)(state.layerBase + k) : -1);
                if (isTexture)
                    bits->texture &= ~(1u << k);
                else
                    bits->effect &= ~(1u << k);
                made = true;
            } else if (!made
                && state.currentStage + 1 < budget
                && !(bits->texture & ~bits->nonCommutativeColor)
                && commutative
                && !(state.loadReversedOp && state.currentStage == 1)) {
                // The modifier of a texture already drawn, applied by itself.
                unsigned k = LowBitIndex(commutative);
                i32 m = ColorModifier(flags[k]);
                i32 colorOp;
                i32 alphaOp;
                if (state.currentStage == 0) {
                    if (m == GR_TEXOPS)
                        PLAN_RULE(&state, flags[k] & GR_TEXFLAG_MODULATE_2X_ARG, "layerFlags & GR_TEXFLAG_MODULATE_2X_ARG");
                    state.loadOp = m;
                    colorOp = GR_TEXOP_LOAD;
                    alphaOp = CheckLoadOp(state.loadOp) ? GR_TEXOP_LOAD : GR_TEXOP_FIRST_EFFECT;
                } else {
                    colorOp = m;
                    alphaOp = GR_TEXOP_FIRST_EFFECT;
                }
                EmitStage(&state, stages, colorOp, alphaOp, flags[k], -1);
                u32 bit = ~(1u << k);
                bits->effect &= bit;
                bits->colorModified &= bit;
                bits->nonCommutativeColor &= bit;
                made = true;
            }

            u32 remaining = bits->texture | bits->colorModified;
            bool endPass = !made
                || state.currentStage + 1 == budget
                || (bits->nonCommutativeColor && !(remaining & ~bits->nonCommutativeColor))
                || (!OpIsLoad(state.loadOp) && (!OpChainsNoLoad(state.loadOp) || !remaining))
                || (reachesLast && !remaining)
                || (state.groupEnd && !remaining)
                || state.newPassSeen;
            if (!endPass)
                continue;

            // Close the pass: its last entry names the frame blend.
            if (state.currentPass == state.pass) {
                // The closing entry is counted before the budget check.
                ASSERT_TEXT(state.currentStage + 1 <= stageCount[state.currentPass],
                    "state.currentStage <= stageCount[state.currentPass]");
                GrStageRecord * rec = &stages[state.currentStage];
                rec->colorOp = state.loadOp;
                rec->alphaOp = GR_TEXOPS;
                rec->texFlags = (state.newPassSeen ? (u32)GR_TEXFLAG_NEW_PASS : 0u) | (state.carriedSeen ? (u32)GR_TEXFLAG_CARRIED : 0u);
                rec->texLayer = -1;
                rec->pixelProgram = -1;
            }
            bits->effect &= ~1u;
            state.currentStage += 1;
            if (state.currentPass == state.pass)
                stageCount[state.pass] = state.currentStage;
            ASSERT((state.currentPass == state.pass) || (state.currentStage == stageCount[state.currentPass]));
            state.currentStage = 0;
            state.loadReversedOp = 0;
            state.newPassSeen = false;
            state.groupEnd = false;
            state.loadOp = op[state.groupLength - 1];
            bool last = !remaining && reachesLast;
            if (state.currentPass == state.pass || last) {
                *lastPass = last ? 1 : 0;
                return true;
            }
            state.currentPass += 1;
        }
        state.layerBase += state.groupLength;
        if (state.layerBase >= layerCount) {
            *lastPass = 1;
            return true;
        }
    }
}

void GrStagePlanPass (
    unsigned        layerCount,
    const i32       texOp[],
    const u32       layerFlags[],
    unsigned        pass,
    unsigned        stageCount[],
    GrStageRecord   stages[],
    u32 *           lastPass
) {
    PlanPass(layerCount, texOp, layerFlags, pass, stageCount, stages, lastPass, false);
}

bool GrStagePlanFilePass (
    unsigned        layerCount,
    const i32       texOp[],
    const u32       layerFlags[],
    unsigned        pass,
    unsigned        stageCount[],
    GrStageRecord   stages[],
    u32 *           lastPass
) {
    return PlanPass(layerCount, texOp, layerFlags, pass, stageCount, stages, lastPass, true);
}
