// PrFade: tall props that stand between the camera and its target fade out after a wait, and come back once they no longer do.
#include "Engine/Map/Props/PrLayerInt.h"

#include "Base/Rtl/Log.h"

// Whether the prop's drawn models hide the target from the camera.
static bool Occludes (const PrProps * props, const IProps::Prop * prop) {
    const Circle circle = { prop->position.x, prop->position.y, prop->modelData->radius };
    const Vec2   start  = { props->camera.x, props->camera.y };
    const Vec2   along  = { props->toTarget.x, props->toTarget.y };
    float        t0, t1;
    if (!MathSegmentHitsCircle(circle, start, along, &t0, &t1))
        return false;
    for (u32 i = 0; i < prop->grCount; ++i) {
        float dist = props->toTargetLength;
        if (GrModelIntersectRay(props->grModels[prop->grIndex + i], props->camera, props->unitToTarget, 0, &dist, 0))
            return true;
    }
    return false;
}

void PrUpdateOpacity (PrProps * props, IProps::Prop * prop, float seconds, bool * badView) {
    const PrModelData * data      = prop->modelData;
    bool                occluding = false;
    if (!props->paused && !(data->flags & PR_MODEL_DATA_NO_FADE) && data->top > PROPS_FADE_MIN_TOP) {
        // A camera on its target has no view direction: nothing is tested
        // that frame, and no prop's fade moves.
        const Vec3 & u  = props->unitToTarget;
        const float  sq = u.x * u.x + u.y * u.y + u.z * u.z;
        if (!(sq >= 0.8f && sq <= 1.2f)) {
            if (!*badView)
                LogPrint(LOG_ERROR, "Props: uVec=(%g,%g,%g) pos=(%g,%g,%g) dist=%g", u.x, u.y, u.z, props->camera.x,
                         props->camera.y, props->camera.z, props->toTargetLength);
            *badView = true;
        }
        if (*badView)
            return;
        occluding = Occludes(props, prop);
    }

    const float before = prop->opacity;
    if (occluding) {
        if (prop->fadeTimer > 0) {
            prop->fadeTimer -= seconds;
            if (prop->fadeTimer < 0)
                prop->fadeTimer = 0;
        }
        else {
            prop->opacity -= PROPS_FADE_OUT_RATE * seconds;
            if (prop->opacity < PROPS_FADE_MIN)
                prop->opacity = PROPS_FADE_MIN;
        }
    }
    else if (prop->fadeTimer < PROPS_FADE_BACK_WAIT) {
        prop->fadeTimer += seconds;
        if (prop->fadeTimer > PROPS_FADE_BACK_WAIT)
            prop->fadeTimer = PROPS_FADE_BACK_WAIT;
    }
    else {
        prop->opacity += PROPS_FADE_IN_RATE * seconds;
        if (prop->opacity >= 1.0f) {
            prop->opacity   = 1.0f;
            prop->fadeTimer = PROPS_FADE_WAIT;
        }
    }
    if (prop->opacity != before)
        ModelSetOpacity(prop->model, (u32)MathRoundPos(prop->opacity * 255.0f));
}
