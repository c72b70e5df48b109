// GlShader: the OpenGL ES 3 back-end's shader objects, programs and the render states they read.
#pragma once

#include "Engine/Gr/GrDdi.h"

struct GlContext;

DdiResult GlShaderCreate (GlContext * context, u32 shaderId);
void      GlShaderDestroy (GlContext * context, u32 shaderId);
// Every shader object, the program cache and the sampler objects go.
void      GlShaderReleaseAll (GlContext * context);
// Render states, samplers and the fragment uniform block back to their defaults.
void      GlShaderResetStates (GlContext * context);
