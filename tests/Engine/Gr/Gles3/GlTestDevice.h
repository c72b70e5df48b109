// GlTestDevice: a GL device made through the graphics core on a hidden window, for the Gles3 tests.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "GlTestStandIn.h"

#include <gtest/gtest.h>
#include <windows.h>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_glTestDeviceRegistered = (GrDdiRegisterBackend(GR_INTERFACE_GLES, GlDdiEntry), true);

// A windowed device of the given client size on the stand-in, with its surface made. A fatal failure
// ends only this call: a SetUp that goes on checks HasFatalFailure.
inline void GlTestDeviceOpen (HGrDevice * device, GlContext ** context, u32 width, u32 height) {
    GrWindowSetHiddenForTest(true);
    GlApiTestSetLibraries(nullptr, nullptr);
    *device = GrDeviceCreate(GR_INTERFACE_GLES, 0, nullptr);
    ASSERT_NE(*device, nullptr);
    GrDeviceSetDefault(*device);
    *context = GlDdiGetContextForTest(GrDeviceGetIndex());
    ASSERT_NE(*context, nullptr);
    GrDeviceSetMode(*device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(*device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(*device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
    ASSERT_TRUE(GrDeviceValidate(*device));
    ASSERT_NE((*context)->devSurface, nullptr);
}

// Recording off, the device closed, windows shown again and the messages the closing posted drained.
inline void GlTestDeviceClose (HGrDevice * device) {
    GlTestStandInSet(0);
    *device = HandleCloseSafe(*device);
    GrWindowSetHiddenForTest(false);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// A window of its own with a surface and a current ES 3 context, made through the stand-in's EGL, for tests
// that work below the device. Fixtures set m_size or m_visible in their constructor to change the window.
class GlTestCurrentContext : public ::testing::Test {
protected:
    void SetUp () override {
        GlApiTestSetLibraries(nullptr, nullptr);
        ASSERT_TRUE(GlBindAddRef());
        m_display        = GlBindGetDisplay();
        WNDCLASSW wc     = {};
        wc.lpfnWndProc   = DefWindowProcW;
        wc.hInstance     = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GlTestCurrentContextWindow";
        RegisterClassW(&wc);
        m_window = CreateWindowW(wc.lpszClassName, L"GlTestCurrentContext", WS_POPUP | (m_visible ? WS_VISIBLE : 0), 0,
                                 0, m_size, m_size, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(m_display, g_glBindConfigAttribs, &m_config, 1, &count));
        ASSERT_EQ(count, 1);
        m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, g_glBindContextAttribs);
        ASSERT_NE(m_context, EGL_NO_CONTEXT);
        m_surface = eglCreateWindowSurface(m_display, m_config, m_window, nullptr);
        ASSERT_NE(m_surface, EGL_NO_SURFACE);
        ASSERT_TRUE(eglMakeCurrent(m_display, m_surface, m_surface, m_context));
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void TearDown () override {
        GlTestStandInSet(0);
        if (m_display) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (m_surface)
                eglDestroySurface(m_display, m_surface);
            if (m_context)
                eglDestroyContext(m_display, m_context);
            GlBindRelease();
        }
        if (m_window)
            DestroyWindow(m_window);
    }

    int        m_size    = 16;
    bool       m_visible = false;
    EGLDisplay m_display = nullptr;
    EGLConfig  m_config  = nullptr;
    EGLContext m_context = nullptr;
    EGLSurface m_surface = nullptr;
    HWND       m_window  = nullptr;
};
