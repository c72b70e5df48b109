// PrDraw: the props' models created on their first draw, animated and handed to the frame's draw and reflection lists.
#include "Engine/Map/Props/PrLayerInt.h"

#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Map/Map.h"
#include "Engine/Services/PostProc/GrPostProc.h"

#include <math.h>

// Animation steps of neighbouring props differ a little, so that a forest
// does not sway in step.
// Models take scales below this.
#define PROPS_MAX_SCALE 10000.0f

static const float s_stepFactor[PROPS_VIS_MODES] = { 1.0f, 1.04f, 1.01f, 1.05f, 1.02f, 1.06f, 1.03f };

//============================================================================
// Textures and visualisation
//============================================================================
void PrApplyTexture (const PrProps * props, IProps::Prop * prop) {
    ASSERT_TEXT(prop->model, "prop->model");
    u32        slot    = 2;
    HGrTexture texture = nullptr;
    ModelGetBlitTexture(prop->model, slot, &texture, nullptr);
    if (!texture) {
        slot = 1;
        ModelGetBlitTexture(prop->model, slot, &texture, nullptr);
    }
    if (!texture)
        return;
    ModelUpdateBlitTexture(prop->model, slot);
    if (prop->effectIndex) {
        const PrEffect & effect = props->effects[prop->effectIndex];
        if (effect.callback)
            effect.callback(texture, effect.key, slot == 2 ? 1 : 0);
    }
    else if (prop->adjustIndex) {
        const float * v = props->adjusts[prop->adjustIndex].values;
        GrTextureAdjust(texture, v[0], v[1], v[2], v[3], v[4]);
    }
    HandleClose(texture);
}

void PrApplyVisMode (const PrProps * props, IProps::Prop * prop, u32 previousMode) {
    ASSERT_TEXT(prop->model, "prop->model");
    if (previousMode == 5 && props->visMode != 5)
        ModelSetTextureMode(prop->model, 0);
    u32 source = 0;
    switch (props->visMode) {
        case 0: source = (prop->flags & PROP_FLAG_NO_OUTLINE) ? 0 : 2; break;
        case 1: source = (prop->flags & PROP_FLAG_VIS_80) ? 0 : 1; break;
        case 2: source = (prop->flags & (PROP_FLAG_NO_OUTLINE | PROP_FLAG_VIS_80)) ? 0 : 3; break;
        case 3: source = 9; break;
        case 4: source = 10; break;
        case 5:
            ModelSetTextureMode(prop->model, 2);
            source = 0;
            break;
        case 6: source = 0; break;
        default: ASSERT_TEXT(false, "No valid case for switch variable 'props->visMode'");
    }
    ModelSetDebugOverlay(prop->model, source);
}

//============================================================================
// Models
//============================================================================
static void CreateModel (PrProps * props, IProps::Prop * prop) {
    ASSERT_TEXT(prop->modelData, "prop->modelData");
    PrModelData * data = prop->modelData;

    HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    if (prop->textureName)
        blits[PROPS_SLOT_TEXTURE] = GrTextureCreateFromFile(prop->textureName, 0);
    if (prop->flags & PROP_FLAG_CUBE_MAP)
        blits[PROPS_SLOT_CUBE_MAP] = MapCubeMapFind(prop->position);
    if (prop->flags & PROP_FLAG_POST_SURFACE)
        blits[PROPS_SLOT_POST] = PostProcGetSurface(PROPS_POST_SURFACE);
    prop->model = ModelCreate(data->fileName, prop->position, (prop->flags & PROP_FLAG_MODEL_40) ? 0x40 : 0, blits);
    // The model holds its own references to what it was given.
    if (blits[PROPS_SLOT_TEXTURE])
        HandleClose(blits[PROPS_SLOT_TEXTURE]);
    ModelPlaySequence(prop->model, prop->sequence, prop->sequenceFlags);

    if (prop->effectIndex || prop->adjustIndex)
        PrApplyTexture(props, prop);
    if (prop->flags & (PROP_FLAG_ALWAYS | PROP_FLAG_ADDRESSED))
        ModelSetCullDistance(prop->model, INFINITY);
    PrApplyVisMode(props, prop, props->visMode);

    if (!(data->flags & PR_MODEL_DATA_READ)) {
        ModelGetBoundsCorner(prop->model, 0, &data->radius, &data->top, &data->bottom);
        data->flags |= PR_MODEL_DATA_READ;
        if (ModelGetFileFlags(prop->model) & PROPS_MODEL_FILE_NO_FADE)
            data->flags |= PR_MODEL_DATA_NO_FADE;
    }

    ModelSetPosition(prop->model, prop->position, prop->vecB, prop->vecA);
    // The scale comes from the map file: one the model refuses leaves it at 1.
    if (!(prop->scale > 0 && prop->scale < PROPS_MAX_SCALE))
        LogPrint(LOG_ERROR, "Props: prop %u has scale %g; drawn at scale 1", prop->index, prop->scale);
    else if (prop->scale != 1.0f)
        ModelSetScale(prop->model, prop->scale);
    props->partition.SetObjectCircle(prop, prop->position.x, prop->position.y, data->radius * prop->scale);
    ModelSetSortGroup(prop->model, PROPS_SORT_GROUP);
}

//============================================================================
// The passes
//============================================================================
static void HandOutPostSurface (PrProps * props) {
    HGrTexture surface = PostProcGetSurface(PROPS_POST_SURFACE);
    if (surface == props->postSurface)
        return;
    props->postSurface = surface;
    for (IProps::Prop * prop : props->propArray)
        if (prop->model && (prop->flags & PROP_FLAG_POST_SURFACE))
            ModelSetBlitTexture(prop->model, PROPS_SLOT_POST, surface);
}

static void DrawPass (PrProps * props, float seconds, u32 frameCounter, TArray<HGrModel> * models,
                      TArray<HGrModel> * second) {
    HandOutPostSurface(props);
    ++props->passCounter;
    props->grModels.Clear();
    u32  f       = frameCounter % PROPS_VIS_MODES;
    bool badView = false;
    for (IProps::Prop * prop : props->listA) {
        if (!prop->model)
            CreateModel(props, prop);
        prop->grIndex    = props->grModels.Count();
        const float step = frameCounter == prop->lastFrame ? 0.0f : seconds * s_stepFactor[f];
        f                = f + 1 < PROPS_VIS_MODES ? f + 1 : 0;
        ModelUpdate(prop->model, step, &props->grModels, 0);
        prop->grCount   = props->grModels.Count() - prop->grIndex;
        prop->lastFrame = frameCounter;
        prop->lastPass  = props->passCounter;
        PrUpdateOpacity(props, prop, seconds, &badView);
        models->Append(props->grModels.Data() + prop->grIndex, prop->grCount);
        if (second && (prop->flags & PROP_FLAG_POST_SURFACE))
            second->Append(props->grModels.Data() + prop->grIndex, prop->grCount);
    }
}

static void ReflectionPass (PrProps * props, float seconds, u32 frameCounter, TArray<HGrModel> * models) {
    for (IProps::Prop * prop : props->listB) {
        if (!prop->model)
            CreateModel(props, prop);
        const float step = frameCounter == prop->lastFrame ? 0.0f : seconds;
        ModelUpdate(prop->model, step, models, MODEL_UPDATE_FREEZE);
        prop->lastFrame = frameCounter;
    }
}

void PrCollect (PrProps * props, u32 secondPass, float seconds, u32 frameCounter, TArray<HGrModel> * models,
                TArray<HGrModel> * second) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(models, "models");
    if (secondPass)
        ReflectionPass(props, seconds, frameCounter, models);
    else
        DrawPass(props, seconds, frameCounter, models, second);
}
