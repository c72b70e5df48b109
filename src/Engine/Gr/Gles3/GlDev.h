// GlDev: the OpenGL ES 3 device: its EGL context, window and surface, and the frame commands on them.
#pragma once

#include "Engine/Gr/GrDdi.h"

struct GlContext;

// After the context exists: binding, window, defaults, EGL configuration and context.
DdiResult GlDevCreate (GlContext * context, const DdiCmdCreateDevice & cmd);
// Everything the device holds, down to the binding reference.
DdiResult GlDevDestroy (GlContext * context);

DdiResult GlDevClear (GlContext * context, const DdiCmdClear & cmd);
DdiResult GlDevSetClipPlanes (GlContext * context, const DdiCmdSetClipPlanes & cmd);
DdiResult GlDevDestroyWindow (GlContext * context);
DdiResult GlDevSetCursor (GlContext * context, const DdiCmdSetCursor & cmd);
DdiResult GlDevGetWindow (GlContext * context, const DdiCmdGetWindow & cmd);
DdiResult GlDevSetFog (GlContext * context, const DdiCmdSetFog & cmd);
DdiResult GlDevSetHaze (GlContext * context, const DdiCmdSetHaze & cmd);
DdiResult GlDevRecreateSurface (GlContext * context);
DdiResult GlDevPresent (GlContext * context, const DdiCmdPresent & cmd);
DdiResult GlDevReadFrame (GlContext * context, const DdiCmdReadFrame & cmd);
DdiResult GlDevUpdate (GlContext * context, const DdiCmdUpdateDevice & cmd);
DdiResult GlDevSetRenderTarget (GlContext * context, const DdiCmdSetRenderTarget & cmd);
DdiResult GlDevSetViewport (GlContext * context, const DdiCmdSetViewport & cmd);

void GlDevApplyViewport (GlContext * context);
void GlDevApplyCursor (GlContext * context);
u32  IGlDeviceGetRenderTarget (const GlContext * context);
