// EnvLightPending: the light block's entries until the lights land.
#include "Engine/Map/Environment/EnvInt.h"

#include <math.h>

struct EnvLight {
    float sunDir[3];
    float angle;
};

static void SetSunDirection (EnvLight * light, const EnvLightSection * section) {
    if (section->sunAngle == light->angle)
        return;
    light->angle     = section->sunAngle;
    light->sunDir[0] = cosf(section->sunAngle);
    light->sunDir[1] = 0.0f;
    light->sunDir[2] = sinf(section->sunAngle);
}

EnvLight * EnvLightCreate (const MapParams & params, const EnvLightSection * section) {
    EnvLight * light = new EnvLight{};
    light->angle     = NAN;
    SetSunDirection(light, section);
    return light;
}

void EnvLightDestroy (EnvLight * light) {
    delete light;
}

void EnvLightUpdate (EnvLight * light, const float viewDir[3], const EnvLightSection * current, const EnvLightSection * next) {
    SetSunDirection(light, next);
}

void EnvLightSetZone (EnvLight * light, unsigned zone) {
}

const float * EnvLightGetDirection (const EnvLight * light) {
    return light->sunDir;
}
