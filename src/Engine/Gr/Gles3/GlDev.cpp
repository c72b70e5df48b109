// GlDev: the OpenGL ES 3 device: its EGL context, window and surface, and the frame commands on them.
#include "Engine/Gr/Gles3/GlDev.h"

#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx/DxBatch.h"
#include "Engine/Gr/Dx/DxDdi.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrDdiWindow.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlDraw.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlTex.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <string.h>

// An update or teardown is running: window notifications only store what they bring.
static u32 s_updating;

// The cursor image as the window takes it.
static u8  s_cursorCoverage[GR_WINDOW_CURSOR_SIZE * GR_WINDOW_CURSOR_SIZE];
static u32 s_cursorColor[GR_WINDOW_CURSOR_SIZE * GR_WINDOW_CURSOR_SIZE];

// Update flags of a display change.
#define GL_DEV_DISPLAY_CHANGE_UPDATE 0x2005u

//============================================================================
// Upcalls into the core
//============================================================================
using GrDdiUpcall::GetMetric;
using GrDdiUpcall::GetMetricOr;
using GrDdiUpcall::GetMode;
using GrDdiUpcall::SetMetric;
using GrDdiUpcall::SetMode;

static OsWindowHandle GetModeState (const GlContext * context) {
    return (OsWindowHandle)(uintptr_t)GrDdiUpcall::GetModeState(context);
}

static const char * GetTitle (const GlContext * context) {
    return GrDdiUpcall::GetTitle(context, "Untitled");
}

//============================================================================
// Surfaces
//============================================================================
// A failed surface creation leaves the device without a surface until an update makes one; the commands
// that draw into it are skipped meanwhile, reported once.
static bool HasSurface (GlContext * context) {
    if (context->devSurface)
        return true;
    if (!context->noSurfaceLogged) {
        LogPrint(LOG_ERROR, "GlES device %u has no surface: drawing commands are skipped until an update",
                 context->deviceIndex);
        context->noSurfaceLogged = 1;
    }
    return false;
}

static void TargetSize (GlContext * context, u32 * width, u32 * height) {
    if (context->devRenderTarget != DDI_INVALID_ID
        && GlTextureGetSize(context, context->devRenderTarget, width, height))
        return;
    *width  = context->backBufferWidth;
    *height = context->backBufferHeight;
}

static void MakeSurfaceCurrent (GlContext * context) {
    EGLDisplay display = GlBindGetDisplay();
    // The EGL context stays: textures and programs keep their objects, only buffers go.
    GlBufferReleaseAll(context);
    OsImeEnable(context->devMode == GR_MODE_FULLSCREEN);

    if (context->devSurface)
        eglDestroySurface(display, context->devSurface);
    context->devSurface = eglCreateWindowSurface(display, context->config,
                                                 (EGLNativeWindowType)GrWindowGetHwnd(context->devWindow), nullptr);
    if (context->devSurface && !eglMakeCurrent(display, context->devSurface, context->devSurface,
                                               context->devContext)) {
        // A surface that cannot be current is no surface to draw into.
        eglDestroySurface(display, context->devSurface);
        context->devSurface = EGL_NO_SURFACE;
    }
    if (!context->devSurface)
        return;
    context->noSurfaceLogged = 0;

    glGetError();
    context->maxAnisotropy = 1.0f;
    GLint extensions       = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char * name = (const char *)glGetStringi(GL_EXTENSIONS, (GLuint)i);
        if (name && !strcmp(name, "GL_EXT_texture_filter_anisotropic"))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &context->maxAnisotropy);
    }

    for (u32 mode = 0; mode < GR_MODES; ++mode)
        SetMetric(context, mode, GR_METRIC_VIDEO_MEMORY, 0x4000000, false);

    GlDrawResetSelected(context);
    GlShaderResetStates(context);
    // A fresh context's write masks are on.
    context->colorWrites = 1;
    context->depthWrites = 1;
    GlTexturesInitialize(context);
    SetMetric(context, context->devMode, GR_METRIC_CAPS, context->adapterFlags, false);
}

//============================================================================
// Window placement
//============================================================================
// Steps of an update after the flags are gathered; a display change applies clip planes, cursor and
// viewport whatever the flags hold.
static void RunUpdate (GlContext * context, u32 flags, bool applyAll) {
    GetMode(context, &context->devMode);
    SetMode(context, context->devMode, false);

    if (flags & 0x10000)
        GrWindowSetTitle(context->devWindow, GetTitle(context));

    if ((flags & 0x2B8D) && !GrWindowIsMinimized(context->devWindow)) {
        GrWindowSetMode(context->devWindow, context->devMode, GetMetricOr(context, GR_METRIC_WINDOW_PLACEMENT, 0),
                        GetModeState(context));
        context->windowRect = GrDdiUpcall::PlaceWindow(context, (flags & 0x80000) != 0);
        GrDdiUpcall::MoveDeviceWindow(context);
        MakeSurfaceCurrent(context);
        if (context->devSurface) {
            EGLDisplay display = GlBindGetDisplay();
            EGLint     width = 0, height = 0;
            eglQuerySurface(display, context->devSurface, EGL_WIDTH, &width);
            eglQuerySurface(display, context->devSurface, EGL_HEIGHT, &height);
            context->backBufferWidth  = (u32)width;
            context->backBufferHeight = (u32)height;
        }
        GrWindowShow(context->devWindow);
    }
    else if (flags & 0x400) {
        context->windowRect = GrDdiUpcall::PlaceWindow(context, (flags & 0x80000) != 0);
        GrDdiUpcall::MoveDeviceWindow(context);
    }

    if (applyAll || (flags & 0x2082))
        context->clipPlanes = context->clipPlaneArray.Count();
    if (applyAll || (flags & 0x2080))
        GlDevApplyCursor(context);
    if ((applyAll || (flags & 0x42080)) && context->devSurface)
        GlDevApplyViewport(context);

    if (flags & 0x24000) {
        context->shaderOption = GetMetricOr(context, GR_METRIC_SHADER_OPTION, 0) != 0;
        // The reset talks to GL: without a surface no context is current, and the next surface's
        // creation resets anyway.
        if (context->devSurface) {
            GlShaderReleaseAll(context);
            GlShaderResetStates(context);
        }
    }
    if (flags & 0x1000)
        context->shaderQuality = (i32)GetMetricOr(context, GR_METRIC_SHADER_QUALITY, 3);
    if (flags & 0x8000)
        GlTexturesSetMipSkip(context, GetMetricOr(context, GR_METRIC_TEXTURE_REDUCTION, 0));
}

static void GlDevWindowHandler (const GrWindowEvent & event, void * data) {
    GlContext * context = (GlContext *)data;
    if (GrDdiUpcall::TrackWindow(context, event, s_updating != 0))
        return;
    switch (event.kind) {
        case GR_WINDOW_EVENT_DISPLAY_CHANGE:
            if (context->devMode != GR_MODE_WINDOWED)
                break;
            if (s_updating) {
                context->pendingUpdate = GL_DEV_DISPLAY_CHANGE_UPDATE;
                break;
            }
            if (context->devWindow) {
                u32 flags              = context->pendingUpdate | GL_DEV_DISPLAY_CHANGE_UPDATE;
                context->pendingUpdate = 0;
                s_updating             = 1;
                RunUpdate(context, flags, true);
                s_updating = 0;
            }
            break;

        default:
            break;
    }
}

//============================================================================
// Creation and teardown
//============================================================================
DdiResult GlDevCreate (GlContext * context, const DdiCmdCreateDevice & cmd) {
    // Until a window exists the device shows nothing: a failed creation tears down as a hidden device.
    context->devMode = GR_MODE_HIDDEN;
    if (!GlBindAddRef())
        return DDI_NO_LIBRARY;
    context->bindHeld  = 1;
    EGLDisplay display = GlBindGetDisplay();
    if (cmd.adapter != 0)
        return DDI_NO_DEVICE;
    context->adapterFlags = GL_ADAPTER_FLAGS;

    context->devWindow = GrWindowCreate(GetTitle(context), 0, GlDevWindowHandler, context);
    if (!context->devWindow)
        return DDI_NO_DEVICE;

    DxDevSetDefaults(context);
    context->maxBones      = 67;
    context->maxAnisotropy = 1.0f;
    context->colorWrites     = 1;
    context->depthWrites     = 1;

    EGLint count = 0;
    if (eglChooseConfig(display, g_glBindConfigAttribs, &context->config, 1, &count) && count >= 1)
        context->devContext = eglCreateContext(display, context->config, EGL_NO_CONTEXT, g_glBindContextAttribs);
    if (context->devContext)
        return DDI_OK;

    LogPrint(LOG_ERROR, "GlES device: no EGL configuration or context: %d", (int)eglGetError());
    GrWindowDestroy(context->devWindow);
    return DDI_NO_DEVICE;
}

DdiResult GlDevDestroy (GlContext * context) {
    if (!context->bindHeld) {
        // Creation found no binding: nothing of EGL, and no window, was made.
        ASSERT_TEXT(context->devMode == GR_MODE_HIDDEN, "context->devMode == GR_MODE_HIDDEN");
        return DDI_OK;
    }
    EGLDisplay display = GlBindGetDisplay();
    ASSERT(display);
    ASSERT(!s_updating);
    s_updating = 1;

    GlShaderReleaseAll(context);
    GlBufferReleaseAll(context);
    GlTexturesDestroyAll(context);
    if (context->devContext)
        eglDestroyContext(display, context->devContext);
    if (context->devSurface)
        eglDestroySurface(display, context->devSurface);
    context->devContext = EGL_NO_CONTEXT;
    context->devSurface = EGL_NO_SURFACE;
    if (context->devWindow) {
        GrWindowDestroy(context->devWindow);
        ASSERT_TEXT(!context->devWindow, "!context->devWindow");
    }
    else
        ASSERT_TEXT(context->devMode == GR_MODE_HIDDEN, "context->devMode == GR_MODE_HIDDEN");

    s_updating = 0;
    GlBindRelease();
    context->bindHeld = 0;
    return DDI_OK;
}

//============================================================================
// Commands
//============================================================================
DdiResult GlDevClear (GlContext * context, const DdiCmdClear & cmd) {
    ASSERT_TEXT(context->devContext, "context->devContext");
    GLbitfield bits = 0;
    if (cmd.flags & 1) {
        glClearColor((float)((cmd.color >> 16) & 0xFF) / 255.0f, (float)((cmd.color >> 8) & 0xFF) / 255.0f,
                     (float)(cmd.color & 0xFF) / 255.0f, (float)(cmd.color >> 24) / 255.0f);
        // A draw without colour writes leaves the mask off, and a masked clear clears nothing.
        if (!context->colorWrites) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            context->colorWrites = 1;
        }
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (cmd.flags & 2) {
        ASSERT_TEXT(!context->depthDisabled, "!context->depthDisabled");
        if (!context->depthWrites) {
            glDepthMask(GL_TRUE);
            context->depthWrites = 1;
        }
        bits |= GL_DEPTH_BUFFER_BIT;
        // The back buffer's depth is cleared: a target's depth texture drawn into it would be stale.
        if (!context->boundFramebuffer)
            context->depthTexture = 0;
    }
    if (cmd.flags & 4) {
        ASSERT_TEXT(!context->depthDisabled, "!context->depthDisabled");
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    return DDI_OK;
}

DdiResult GlDevSetClipPlanes (GlContext * context, const DdiCmdSetClipPlanes & cmd) {
    ASSERT_TEXT(context->devContext, "context->devContext");
    const GlClipPlane * planes = (const GlClipPlane *)(&cmd + 1);
    context->clipPlaneArray.SetCount(cmd.planeCount);
    for (u32 i = 0; i < cmd.planeCount; ++i)
        context->clipPlaneArray[i] = planes[i];
    if (cmd.applyNow)
        context->clipPlanes = cmd.planeCount;
    return DDI_OK;
}

DdiResult GlDevDestroyWindow (GlContext * context) {
    if (context->devWindow) {
        GrWindowDestroy(context->devWindow);
        ASSERT_TEXT(!context->devWindow, "!context->devWindow");
    }
    return DDI_OK;
}

void GlDevApplyCursor (GlContext * context) {
    if (!context->devWindow)
        return;
    if (context->cursorTexture == DDI_INVALID_ID) {
        GrWindowResetCursor(context->devWindow);
        return;
    }
    DdiTextureBltArgs coverage = { context->cursorTexture, GR_FORMAT_A8, s_cursorCoverage, GR_WINDOW_CURSOR_SIZE, 0 };
    DdiTextureBltArgs color    = { context->cursorTexture, GR_FORMAT_ARGB8888, s_cursorColor,
                                   GR_WINDOW_CURSOR_SIZE * 4, 0 };
    GrDdiUpcall::TextureBlt(context, &coverage);
    GrDdiUpcall::TextureBlt(context, &color);
    // The window's cursor has one-bit transparency: half coverage decides.
    for (unsigned i = 0; i < GR_WINDOW_CURSOR_SIZE * GR_WINDOW_CURSOR_SIZE; ++i) {
        if (s_cursorCoverage[i] < 0x80)
            s_cursorColor[i] = 0;
    }
    GrWindowSetCursorImage(context->devWindow, GR_WINDOW_CURSOR_ARGB8888, s_cursorColor, s_cursorCoverage,
                           context->cursorHotX, context->cursorHotY);
}

DdiResult GlDevSetCursor (GlContext * context, const DdiCmdSetCursor & cmd) {
    context->cursorTexture = cmd.textureId;
    context->cursorHotX    = cmd.hotSpotX;
    context->cursorHotY    = cmd.hotSpotY;
    GlDevApplyCursor(context);
    return DDI_OK;
}

DdiResult GlDevGetWindow (GlContext * context, const DdiCmdGetWindow & cmd) {
    EGLDisplay display = GlBindGetDisplay();
    ASSERT(display);
    *cmd.window = context->devWindow ? (void *)GrWindowGetHwnd(context->devWindow) : nullptr;
    return DDI_OK;
}

DdiResult GlDevSetFog (GlContext * context, const DdiCmdSetFog & cmd) {
    float start = cmd.fogNear, end = cmd.fogFar;
    context->fogEnabled = end != 0.0f && end >= start;
    if (context->fogEnabled) {
        DxBatchFogVector(start, end, context->fog);
        context->fogColor[0]   = (float)((cmd.color >> 16) & 0xFF) / 255.0f;
        context->fogColor[1]   = (float)((cmd.color >> 8) & 0xFF) / 255.0f;
        context->fogColor[2]   = (float)(cmd.color & 0xFF) / 255.0f;
        context->fogColor[3]   = 1.0f;
        context->fogColorWord  = cmd.color;
    }
    return DDI_OK;
}

DdiResult GlDevSetHaze (GlContext * context, const DdiCmdSetHaze & cmd) {
    float nearZ = cmd.hazeNear, farZ = cmd.hazeFar;
    context->hazeEnabled = farZ > nearZ;
    if (context->hazeEnabled) {
        float range      = farZ - nearZ;
        context->haze[0] = nearZ;
        context->haze[1] = 1.0f / (2.0f * range);
        context->haze[2] = 1.0f / range;
        context->haze[3] = farZ / range;
    }
    return DDI_OK;
}

DdiResult GlDevRecreateSurface (GlContext * context) {
    if (!HasSurface(context))
        return DDI_OK;
    MakeSurfaceCurrent(context);
    return DDI_OK;
}

DdiResult GlDevPresent (GlContext * context, const DdiCmdPresent & cmd) {
    if (!HasSurface(context) || !context->devWindow)
        return DDI_OK;
    if (!cmd.skipPresent)
        eglSwapBuffers(GlBindGetDisplay(), context->devSurface);
    GlBufferFrame(context);
    context->frameNumber = context->frameNumber == 0xFFFFFFFFu ? 1 : context->frameNumber + 1;
    context->frameTextureBytes = 0;
    OsInputFlushQueue(GrWindowGetHwnd(context->devWindow));
    return DDI_OK;
}

DdiResult GlDevReadFrame (GlContext * context, const DdiCmdReadFrame & cmd) {
    if (!HasSurface(context))
        return DDI_OK;
    u32 dims[2];
    TargetSize(context, &dims[0], &dims[1]);
    void * pixels = MEM_ALLOC((size_t)dims[0] * dims[1] * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, (GLsizei)dims[0], (GLsizei)dims[1], GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // GL's rows count from the bottom edge.
    GrImageFlip(&pixels, GR_FORMAT_ABGR8888, Coord2u { dims[0], dims[1] }, 1, GR_IMAGE_FLIP_Y);
    cmd.callback(cmd.bits, cmd.format, &cmd.width, pixels, GR_FORMAT_ABGR8888, dims, dims[0] * 4);
    MemFree(pixels);
    return DDI_OK;
}

DdiResult GlDevUpdate (GlContext * context, const DdiCmdUpdateDevice & cmd) {
    EGLDisplay display = GlBindGetDisplay();
    ASSERT(display);
    if (!context->devWindow)
        return DDI_OK;
    u32 flags              = cmd.flags | context->pendingUpdate;
    context->pendingUpdate = 0;
    ASSERT(!s_updating);
    s_updating = 1;
    RunUpdate(context, flags, false);
    s_updating = 0;
    return DDI_OK;
}

void GlDevApplyViewport (GlContext * context) {
    u32 width, height;
    TargetSize(context, &width, &height);
    if ((int)width < 0 || (int)height < 0) {
        LogPrint(LOG_ERROR, "rt 0x%x, width %u, height %u, bb width %u, bb height %u", context->devRenderTarget,
                 width, height, context->backBufferWidth, context->backBufferHeight);
        ASSERT((int)width >= 0);
        ASSERT((int)height >= 0);
    }
    i32 x0 = (i32)MathRoundPos(context->viewport[0] * (float)width);
    i32 y0 = (i32)MathRoundPos(context->viewport[1] * (float)height);
    i32 x1 = (i32)MathRoundPos(context->viewport[2] * (float)width);
    i32 y1 = (i32)MathRoundPos(context->viewport[3] * (float)height);
    glViewport(x0, y0, x1 - x0, y1 - y0);
}

DdiResult GlDevSetViewport (GlContext * context, const DdiCmdSetViewport & cmd) {
    context->viewport[0] = cmd.x0;
    context->viewport[1] = cmd.y0;
    context->viewport[2] = cmd.x1;
    context->viewport[3] = cmd.y1;
    if (cmd.applyNow && HasSurface(context))
        GlDevApplyViewport(context);
    return DDI_OK;
}

DdiResult GlDevSetRenderTarget (GlContext * context, const DdiCmdSetRenderTarget & cmd) {
    if (!HasSurface(context))
        return DDI_OK;
    context->devRenderTarget = cmd.colorTextureId;
    if (cmd.colorTextureId == DDI_INVALID_ID) {
        context->depthDisabled = 0;
        if (context->boundFramebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            context->boundFramebuffer = 0;
        }
        // Draws into the back buffer read the depth texture only when it lines up with it.
        if (context->depthWidth != context->backBufferWidth || context->depthHeight != context->backBufferHeight)
            context->depthTexture = 0;
        GlDevApplyViewport(context);
        return DDI_OK;
    }

    GLuint    color = 0, depth = 0;
    u32       width = 0, height = 0;
    bool      withDepth = cmd.useDepthBuffer != 0;
    DdiResult result    = GlTextureGetRenderTarget(context, cmd.colorTextureId, withDepth, &color, &depth, &width,
                                                   &height);
    if (!color)
        return result;
    context->depthDisabled = !withDepth;
    if (!context->framebuffer)
        glGenFramebuffers(1, &context->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, context->framebuffer);
    context->boundFramebuffer = context->framebuffer;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    if (withDepth) {
        context->depthTexture = depth;
        context->depthWidth   = width;
        context->depthHeight  = height;
    }
    glViewport(0, 0, (GLsizei)width, (GLsizei)height);
    return result;
}

u32 IGlDeviceGetRenderTarget (const GlContext * context) {
    return context->devRenderTarget;
}
