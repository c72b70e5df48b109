// PrLayer: the game's handles on single props: animations, blit slots, texture adjustments and effects, and the visualisation modes.
#include "Engine/Map/Props/PrLayerInt.h"

#include "Base/Rtl/Log.h"

#include <string.h>

// Index entries are 16-bit: the tables stop growing there.
#define PROPS_TABLE_MAX 0x10000u

//============================================================================
// Life
//============================================================================
float PrGetViewDistance (const PrProps * props) {
    ASSERT_TEXT(props, "props");
    return props->viewDistance;
}

//============================================================================
// The game's handles on single props
//============================================================================
void PrSetAnimating (PrProps * props, bool animating) {
    ASSERT_TEXT(props, "props");
    props->paused = !animating;
}

int PrFindById (const PrProps * props, u32 key) {
    ASSERT_TEXT(props, "props");
    const PrIdRecord * id = props->idHash.HashFindDword(key);
    return id ? (int)id->propIndex : -1;
}

void PrSetState (PrProps * props, u32 index, u32 blitSlot) {
    IProps::Prop * prop = PrPropAt(props, index);
    // The slot comes from the game's data: one the model cannot have is refused here.
    if (blitSlot >= MODEL_NUM_TEX_BLITIDS) {
        LogPrint(LOG_ERROR, "Props: prop %u has no blit slot %u", index, blitSlot);
        return;
    }
    if (prop->model)
        ModelUpdateBlitTexture(prop->model, blitSlot);
}

void PrPlayAnimation (PrProps * props, u32 index, u32 sequence, u32 flags) {
    IProps::Prop * prop  = PrPropAt(props, index);
    prop->sequence      = sequence;
    prop->sequenceFlags = flags;
    if (prop->model)
        ModelPlaySequence(prop->model, sequence, flags);
}

static u32 AdjustKey (const float values[5]) {
    u32 key = 0;
    for (unsigned i = 0; i < 5; ++i) {
        u32 bits;
        memcpy(&bits, &values[i], sizeof(bits));
        key ^= bits;
    }
    return key;
}

void PrSetTextureAdjust (PrProps * props, u32 index, const float values[5]) {
    IProps::Prop * prop = PrPropAt(props, index);
    ASSERT_TEXT(values, "values");
    const u32 key   = AdjustKey(values);
    u32       found = props->adjusts.Count();
    for (u32 i = 0; i < props->adjusts.Count(); ++i) {
        const PrAdjust & entry = props->adjusts[i];
        if (entry.key == key && !memcmp(entry.values, values, sizeof(entry.values))) {
            found = i;
            break;
        }
    }
    if (found == props->adjusts.Count()) {
        if (found >= PROPS_TABLE_MAX) {
            LogPrint(LOG_ERROR, "Props: texture adjustment table full; prop %u keeps its adjustment", index);
            return;
        }
        PrAdjust entry;
        memcpy(entry.values, values, sizeof(entry.values));
        entry.key = key;
        props->adjusts.Add(entry);
    }
    if (found == prop->adjustIndex)
        return;
    prop->adjustIndex = (u16)found;
    if (prop->model)
        PrApplyTexture(props, prop);
}

void PrSetEffect (PrProps * props, u32 index, u32 key, PrEffectProc callback) {
    IProps::Prop * prop  = PrPropAt(props, index);
    u32            found = 0;
    if (key) {
        found = props->effects.Count();
        for (u32 i = 1; i < props->effects.Count(); ++i)
            if (props->effects[i].key == key) {
                found = i;
                break;
            }
        if (found == props->effects.Count()) {
            if (found >= PROPS_TABLE_MAX) {
                LogPrint(LOG_ERROR, "Props: texture effect table full; prop %u keeps its effect", index);
                return;
            }
            props->effects.Add(PrEffect { key, callback });
        }
    }
    prop->effectIndex = (u16)found;
    if (prop->model)
        PrApplyTexture(props, prop);
}

void PrCycleVisMode (PrProps * props) {
    ASSERT_TEXT(props, "props");
    const u32 previous = props->visMode;
    props->visMode     = (previous + 1) % PROPS_VIS_MODES;
    for (IProps::Prop * prop : props->propArray)
        if (prop->model)
            PrApplyVisMode(props, prop, previous);
}
