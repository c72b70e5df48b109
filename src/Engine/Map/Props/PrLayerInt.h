// PrLayerInt: what the layer's own files share of its drawing, texture and fade steps.
#pragma once

#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"

// The texture source a visualisation mode gives the prop's model; leaving
// mode 5 first turns the model's texture mode back to 0.
void PrApplyVisMode (const PrProps * props, IProps::Prop * prop, u32 previousMode);
// Re-blits the model's adjustable slot (2, else 1) and runs the prop's
// effect on it, or else its texture adjustment.
void PrApplyTexture (const PrProps * props, IProps::Prop * prop);
// The occlusion fade of a prop drawn this pass. badView is set (and logged
// once) when the camera-to-target vector is no unit vector: then no prop
// fades this pass.
void PrUpdateOpacity (PrProps * props, IProps::Prop * prop, float seconds, bool * badView);

// The prop of an index the caller vouches for.
inline IProps::Prop * PrPropAt (const PrProps * props, u32 index) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(index < props->propArray.Count(), "propIndex < props->propArray.Count()");
    return props->propArray[index];
}

// The opacity, fade timer and model-data heights the fade works with.
#define PROPS_FADE_WAIT        1.5f    // seconds an occluding prop waits before it fades
#define PROPS_FADE_BACK_WAIT   0.5f    // seconds a prop waits before it comes back
#define PROPS_FADE_OUT_RATE    2.0f    // opacity per second
#define PROPS_FADE_IN_RATE     4.0f
#define PROPS_FADE_MIN         0.2f
#define PROPS_FADE_MIN_TOP     36.0f   // props no taller never fade

// The model file flag that exempts a file's props from fading.
#define PROPS_MODEL_FILE_NO_FADE 0x40u
// The post-processing surface props reflect, and the blit slots they fill.
#define PROPS_POST_SURFACE     6u
#define PROPS_SLOT_TEXTURE     3u
#define PROPS_SLOT_CUBE_MAP    4u
#define PROPS_SLOT_POST        5u
#define PROPS_SORT_GROUP       3u
#define PROPS_VIS_MODES        7u
